// The items of one array of a Document.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "toml/value.h"

namespace quillon::toml {

// Values are trivially copyable, so a list grows with realloc: once large,
// it is a mapping of its own that the C library extends or moves by
// remapping, without copying the items or touching their pages again. A
// configuration's package list of a hundred thousand names would otherwise
// be written out again at every doubling, into fresh pages each time.
class ValueList {
 public:
  ValueList() = default;
  ValueList(const ValueList&) = delete;
  ValueList& operator=(const ValueList&) = delete;
  ValueList(ValueList&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ValueList& operator=(ValueList&& other) noexcept {
    ValueList gone(std::move(*this));
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~ValueList() { std::free(data_); }  // NOLINT(cppcoreguidelines-no-malloc)

  void push_back(const Value& value) {
    if (size_ == capacity_) grow();
    data_[size_++] = value;
  }
  Value& back() { return data_[size_ - 1]; }
  std::span<const Value> items() const { return {data_, size_}; }

 private:
  static_assert(std::is_trivially_copyable_v<Value>);

  void grow() {
    const size_t capacity = capacity_ == 0 ? 4 : size_t{capacity_} * 2;
    if (capacity > UINT32_MAX || capacity > SIZE_MAX / sizeof(Value)) throw std::bad_alloc();
    void* data = std::realloc(data_, capacity * sizeof(Value));  // NOLINT(cppcoreguidelines-no-malloc)
    if (data == nullptr) throw std::bad_alloc();
    data_ = static_cast<Value*>(data);
    capacity_ = static_cast<uint32_t>(capacity);
  }

  Value* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace quillon::toml
