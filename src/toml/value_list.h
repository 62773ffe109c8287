// The items of one array of a Document.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "base/mapped_buffer.h"
#include "toml/value.h"

namespace quillon::toml {

// Values are trivially copyable, so a list grows without copying them
// where it can: with realloc while it is small, and once it outgrows a page
// in a mapping of its own, which grows by remapping. A configuration's
// package list of a hundred thousand names would otherwise be written out
// again at every doubling, into fresh pages each time; and a mapping goes
// back whole when the document is done, where heap blocks of a few pages
// would leave pages resident among the blocks that outlive the document.
class ValueList {
 public:
  ValueList() = default;
  ValueList(const ValueList&) = delete;
  ValueList& operator=(const ValueList&) = delete;
  ValueList(ValueList&& other) noexcept
      : mapped_(std::move(other.mapped_)),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ValueList& operator=(ValueList&& other) noexcept {
    ValueList gone(std::move(*this));
    std::swap(mapped_, other.mapped_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~ValueList() {
    if (mapped_.capacity() == 0) std::free(data_);  // NOLINT(cppcoreguidelines-no-malloc)
  }

  void push_back(const Value& value) {
    if (size_ == capacity_) grow();
    data_[size_++] = value;
  }
  Value& back() { return data_[size_ - 1]; }
  std::span<const Value> items() const { return {data_, size_}; }

 private:
  static_assert(std::is_trivially_copyable_v<Value>);
  static constexpr size_t kMappedFrom = 4096;  // bytes

  void grow() {
    const size_t capacity = capacity_ == 0 ? 4 : size_t{capacity_} * 2;
    if (capacity > UINT32_MAX || capacity > SIZE_MAX / sizeof(Value)) throw std::bad_alloc();
    const size_t bytes = capacity * sizeof(Value);
    if (bytes < kMappedFrom) {
      void* data = std::realloc(data_, bytes);  // NOLINT(cppcoreguidelines-no-malloc)
      if (data == nullptr) throw std::bad_alloc();
      data_ = static_cast<Value*>(data);
    } else {
      const bool first = mapped_.capacity() == 0;
      mapped_.reserve(bytes);
      if (first) {
        std::memcpy(mapped_.data(), data_, size_ * sizeof(Value));
        std::free(data_);  // NOLINT(cppcoreguidelines-no-malloc)
      }
      data_ = reinterpret_cast<Value*>(mapped_.data());
    }
    capacity_ = static_cast<uint32_t>(capacity);
  }

  MappedBuffer mapped_;  // the items once they outgrow a page
  Value* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace quillon::toml
