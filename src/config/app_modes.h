// The resolved package table: each listed package name with its mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

#include "base/mapped_buffer.h"
#include "config/mode.h"

namespace quillon {

// A configuration may list hundreds of thousands of packages, and a reload
// builds the whole table afresh. So the table is two blocks, whatever its
// size: the names back to back in one buffer, each with its mode, and an
// open-addressed index of four bytes per slot. Both are mappings of their
// own: the table outlives the parse that built it, and on the heap it would
// sit above the parse's freed scratch and keep its pages resident. Lookups
// compare the exact bytes. The names may take kMaxNameBytes in all, far
// more than a file that can be read holds (base/io.h); more throws
// std::bad_alloc, as if memory had run out.
class AppModes {
 public:
  using value_type = std::pair<std::string_view, Mode>;

  // Walks the packages in the order they were first inserted.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using iterator_concept = std::forward_iterator_tag;
    using value_type = AppModes::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = value_type;
    struct pointer {
      value_type entry;
      const value_type* operator->() const { return &entry; }
    };

    const_iterator() = default;
    value_type operator*() const;
    pointer operator->() const { return pointer{**this}; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    friend class AppModes;
    const_iterator(const MappedBuffer* names, size_t at) : names_(names), at_(at) {}

    const MappedBuffer* names_ = nullptr;
    size_t at_ = 0;
  };
  using iterator = const_iterator;

  static constexpr unsigned kOffsetBits = 26;
  static constexpr size_t kMaxNameBytes = (size_t{1} << kOffsetBits) - 1;
  // What count names of name_bytes in all can take at most, to check
  // against kMaxNameBytes before filling.
  static constexpr size_t bytes_needed(size_t count, size_t name_bytes) { return name_bytes + count * 6; }

  AppModes() = default;
  AppModes(std::initializer_list<value_type> entries);
  AppModes(const AppModes& other);
  AppModes& operator=(const AppModes& other);
  AppModes(AppModes&& other) noexcept
      : names_(std::move(other.names_)),
        slots_(std::move(other.slots_)),
        slot_count_(std::exchange(other.slot_count_, 0)),
        size_(std::exchange(other.size_, 0)) {}
  AppModes& operator=(AppModes&& other) noexcept {
    AppModes gone(std::move(*this));
    swap(other);
    return *this;
  }
  ~AppModes() = default;

  // Room for `count` packages whose names take `name_bytes` in all, so that
  // filling the table allocates nothing more.
  void reserve(size_t count, size_t name_bytes);
  // Gives back the room that reserve() set aside for names that came twice.
  void shrink_to_fit();

  void insert_or_assign(std::string_view name, Mode mode);
  const_iterator find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != end(); }

  size_t size() const { return size_; }
  // The memory both blocks take, in whole pages.
  size_t mapped_bytes() const { return names_.capacity() + slots_.capacity(); }
  bool empty() const { return size_ == 0; }
  const_iterator begin() const { return {&names_, 0}; }
  const_iterator end() const { return {&names_, names_.size()}; }

  // The same packages with the same modes, whatever the order.
  friend bool operator==(const AppModes& a, const AppModes& b);

  class Filler;

 private:
  // The entry's offset in names_ in the low kOffsetBits, the top bits of
  // the name's hash above them: most other names in the way are told apart
  // without reading them. No entry starts at the all-ones offset, so the
  // all-ones slot is free.
  using Slot = uint32_t;
  static constexpr Slot kEmpty = UINT32_MAX;
  static constexpr Slot kOffsetMask = (Slot{1} << kOffsetBits) - 1;
  static Slot tag_of(uint32_t hash) { return hash & ~kOffsetMask; }
  static uint32_t offset_of(Slot slot) { return slot & kOffsetMask; }

  // The index slot that holds name, or the empty one where it would go.
  Slot& slot_for(std::string_view name, uint32_t hash);
  const Slot* find_slot(std::string_view name, uint32_t hash) const;
  void grow_index(size_t count);

  // Each entry: the mode (one byte), the name's length (one byte, or 0xFF
  // and four bytes), then the name.
  MappedBuffer names_;
  MappedBuffer slots_;  // slot_count_ of them: a power of two, at most 7/8 in use
  size_t slot_count_ = 0;
  size_t size_ = 0;

  Slot* slots() { return reinterpret_cast<Slot*>(slots_.data()); }
  const Slot* slots() const { return reinterpret_cast<const Slot*>(slots_.data()); }
  void swap(AppModes& other) noexcept;

  void insert_or_assign(std::string_view name, Mode mode, uint32_t hash);
};

// Fills a table with many names, in the order given (so a later mode wins
// as with insert_or_assign), but asks memory for each name's index slot a
// few names before it is used: a table of a hundred thousand packages is
// too large for the caches, and would otherwise be filled one miss at a time.
// The table is complete once flush() has run, at the latest when the
// filler goes out of scope.
class AppModes::Filler {
 public:
  explicit Filler(AppModes& table) : table_(table) {}
  Filler(const Filler&) = delete;
  Filler& operator=(const Filler&) = delete;
  ~Filler() { flush(); }

  void insert_or_assign(std::string_view name, Mode mode);
  void flush();

 private:
  struct Pending {
    std::string_view name;
    uint32_t hash = 0;
    Mode mode = Mode::init;
  };
  static constexpr size_t kAhead = 16;

  AppModes& table_;
  std::array<Pending, kAhead> pending_{};
  size_t next_ = 0;  // where the next name goes, and the oldest one waits
  size_t queued_ = 0;
};

}  // namespace quillon
