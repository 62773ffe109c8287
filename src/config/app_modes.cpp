/*
 * Stores package names with their modes in one append-only buffer and finds them through a hash
 * index of four-byte slots. An insertion hashes the name, probes for its slot, then either
 * overwrites the mode byte in place or appends a new entry and points the slot at it. Slots hold
 * offsets, and entries are neither moved within the buffer nor removed, so offsets stay valid when
 * either block grows or is copied. The filler queues names in front of the same insertion path.
 */
#include "config/app_modes.h"

#include <array>
#include <cstring>
#include <functional>
#include <new>

namespace quillon {
namespace {

constexpr uint8_t kLongName = 0xFF;  // a length byte that says four bytes follow
constexpr size_t kShortHeader = 2;

struct Entry {
  std::string_view name;
  Mode mode;
  size_t next;  // offset of the entry after this one
};

// The offset must be the start of an entry, not the end of the buffer: nothing is checked here.
// The returned name points into the buffer. A three-byte name at offset 10 has a two-byte header,
// so next is 15; a 300-byte name there has six, so next is 316.
Entry entry_at(const MappedBuffer& names, size_t at) {
  const char* entry = names.data() + at;
  size_t length = static_cast<uint8_t>(entry[1]);
  size_t header = kShortHeader;
  if (length == kLongName) {
    uint32_t long_length = 0;
    // Entries are packed without padding, so the four bytes may be unaligned and are copied out
    // rather than read through a pointer.
    std::memcpy(&long_length, entry + kShortHeader, sizeof long_length);
    length = long_length;
    header += sizeof long_length;
  }
  return {std::string_view(entry + header, length), static_cast<Mode>(entry[0]), at + header + length};
}

uint32_t hash_name(std::string_view name) {
  // Folds the upper half in, because the low bits pick the slot and the top six bits become the
  // tag.
  const auto hash = static_cast<uint64_t>(std::hash<std::string_view>{}(name));
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

void copy(MappedBuffer& to, const MappedBuffer& from) {
  to.reserve(from.size());
  to.append(from.data(), from.size());
}

}  // namespace

AppModes::value_type AppModes::const_iterator::operator*() const {
  const Entry entry = entry_at(*names_, at_);
  return {entry.name, entry.mode};
}

AppModes::const_iterator& AppModes::const_iterator::operator++() {
  at_ = entry_at(*names_, at_).next;
  return *this;
}

AppModes::AppModes(std::initializer_list<value_type> entries) {
  size_t name_bytes = 0;
  for (const auto& [name, mode] : entries) name_bytes += name.size();
  reserve(entries.size(), name_bytes);
  for (const auto& [name, mode] : entries) insert_or_assign(name, mode);
}

AppModes::AppModes(const AppModes& other) : slot_count_(other.slot_count_), size_(other.size_) {
  // Slots hold offsets, not pointers, so a byte copy of the index fits the copied names.
  copy(names_, other.names_);
  copy(slots_, other.slots_);
}

AppModes& AppModes::operator=(const AppModes& other) {
  if (this != &other) {
    // Copying first means that an exception while copying leaves this table as it was.
    AppModes copied(other);
    swap(copied);
  }
  return *this;
}

void AppModes::swap(AppModes& other) noexcept {
  std::swap(names_, other.names_);
  std::swap(slots_, other.slots_);
  std::swap(slot_count_, other.slot_count_);
  std::swap(size_, other.size_);
}

void AppModes::reserve(size_t count, size_t name_bytes) {
  names_.reserve(names_.size() + name_bytes + count * kShortHeader);
  const size_t wanted = size_ + count;
  // Finds the smallest power of two, from 8 up, that stays at most 7/8 full. For 100 names it
  // stops at 128, as 128 * 7 = 896 reaches 800 while 64 * 7 = 448 does not.
  size_t slots = 8;
  while (slots * 7 < wanted * 8) slots *= 2;
  if (slots > slot_count_) grow_index(slots);
}

void AppModes::shrink_to_fit() {
  // Slack of up to an eighth of the bytes in use is kept.
  if (names_.capacity() - names_.size() > names_.size() / 8) names_.shrink_to(names_.size());
}

void AppModes::insert_or_assign(std::string_view name, Mode mode) {
  insert_or_assign(name, mode, hash_name(name));
}

void AppModes::insert_or_assign(std::string_view name, Mode mode, uint32_t hash) {
  // Must come before the lookup, since growing replaces the slots that the reference below points
  // into. It also keeps a slot empty, which ends the probe for an absent name. With 8 slots, the
  // eighth name gives 64 > 56 and doubles the index.
  if ((size_ + 1) * 8 > slot_count_ * 7) grow_index(slot_count_ == 0 ? 8 : slot_count_ * 2);
  Slot& slot = slot_for(name, hash);
  if (slot != kEmpty) {
    // A repeated name keeps its entry, so its place in the iteration order and size_ do not
    // change.
    names_.data()[offset_of(slot)] = static_cast<char>(mode);
    return;
  }
  // Checked before the slot is written. Counting the longest header keeps each entry's start below
  // the all-ones offset, which is reserved for kEmpty.
  if (names_.size() + bytes_needed(1, name.size()) > kMaxNameBytes) throw std::bad_alloc();
  // Read before the appends, names_.size() is where the new entry will begin.
  slot = tag_of(hash) | static_cast<Slot>(names_.size());
  std::array<char, kShortHeader + sizeof(uint32_t)> header{static_cast<char>(mode)};
  size_t header_size = kShortHeader;
  // A 254-byte name is the longest with a one-byte length; 255 would read back as the marker.
  if (name.size() < kLongName) {
    header[1] = static_cast<char>(name.size());
  } else {
    const auto length = static_cast<uint32_t>(name.size());
    header[1] = static_cast<char>(kLongName);
    std::memcpy(header.data() + kShortHeader, &length, sizeof length);
    header_size += sizeof length;
  }
  names_.append(header.data(), header_size);
  names_.append(name.data(), name.size());
  ++size_;
}

AppModes::const_iterator AppModes::find(std::string_view name) const {
  // Without slots the mask would wrap around to all ones and the probe would read from no index.
  if (slot_count_ == 0) return end();
  const Slot* slot = find_slot(name, hash_name(name));
  return *slot == kEmpty ? end() : const_iterator(&names_, offset_of(*slot));
}

const AppModes::Slot* AppModes::find_slot(std::string_view name, uint32_t hash) const {
  const size_t mask = slot_count_ - 1;
  const Slot tag = tag_of(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots()[i];
    // Names are not removed, so the first empty slot proves that the name is absent.
    if (slot == kEmpty) return &slot;
    if (tag_of(slot) == tag && entry_at(names_, offset_of(slot)).name == name) return &slot;
  }
}

AppModes::Slot& AppModes::slot_for(std::string_view name, uint32_t hash) {
  return const_cast<Slot&>(*find_slot(name, hash));  // the same search, on our own slots
}

// The slots keep too little of each hash to place a name anew, so the
// names are hashed again; a filled table has grown only when it was filled
// without reserve().
void AppModes::grow_index(size_t count) {
  MappedBuffer grown;
  grown.reserve(count * sizeof(Slot));
  std::memset(grown.data(), 0xFF, count * sizeof(Slot));  // every slot kEmpty
  grown.commit(count * sizeof(Slot));
  // The new index is ready before the swap; afterwards grown holds the old slots, which are
  // released on return.
  std::swap(grown, slots_);
  const auto* old = reinterpret_cast<const Slot*>(grown.data());
  const size_t old_count = std::exchange(slot_count_, count);
  const size_t mask = count - 1;
  for (size_t n = 0; n < old_count; ++n) {
    if (old[n] == kEmpty) continue;
    // The stored names are distinct, so the first empty slot will do, without comparing names.
    size_t i = hash_name(entry_at(names_, offset_of(old[n])).name) & mask;
    while (slots()[i] != kEmpty) i = (i + 1) & mask;
    slots()[i] = old[n];
  }
}

// A ring of 16: once full, the slot at next_ holds the oldest name, so the 17th call inserts the
// first. Only views are queued, so the caller's names must stay alive until they are flushed.
void AppModes::Filler::insert_or_assign(std::string_view name, Mode mode) {
  Pending& pending = pending_[next_];
  if (queued_ == kAhead) {
    table_.insert_or_assign(pending.name, pending.mode, pending.hash);
  } else {
    ++queued_;
  }
  pending.name = name;
  pending.hash = hash_name(name);
  pending.mode = mode;
  // Inline, not in a function of its own: GCC takes a function that only
  // prefetches for one without effects, and drops its calls.
  if (table_.slot_count_ != 0)
    __builtin_prefetch(&table_.slots()[pending.hash & (table_.slot_count_ - 1)], 1);
  next_ = (next_ + 1) % kAhead;
}

void AppModes::Filler::flush() {
  // Adding kAhead keeps the unsigned subtraction from wrapping: with next_ 3 and 5 queued, the
  // oldest is at 14.
  for (size_t oldest = (next_ + kAhead - queued_) % kAhead; queued_ > 0; --queued_) {
    const Pending& pending = pending_[oldest];
    table_.insert_or_assign(pending.name, pending.mode, pending.hash);
    oldest = (oldest + 1) % kAhead;
  }
  next_ = 0;
}

bool operator==(const AppModes& a, const AppModes& b) {
  if (a.size() != b.size()) return false;
  // Names are unique in each table, so with equal sizes a check in one direction is enough.
  for (const auto& [name, mode] : a) {
    const auto found = b.find(name);
    if (found == b.end() || found->second != mode) return false;
  }
  return true;
}

}  // namespace quillon
