// Bytes in an anonymous mapping of their own.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace quillon {

// For a buffer that follows a tool's answers from a few hundred bytes to
// megabytes. It grows without copying (the kernel moves the pages rather
// than the bytes) and gives back exactly the pages it stops covering: the
// heap keeps every block it has touched resident, so a heap buffer that grew
// through copies would leave them behind.
class MappedBuffer {
 public:
  MappedBuffer() = default;
  MappedBuffer(const MappedBuffer&) = delete;
  MappedBuffer& operator=(const MappedBuffer&) = delete;
  MappedBuffer(MappedBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  MappedBuffer& operator=(MappedBuffer&& other) noexcept {
    MappedBuffer gone(std::move(*this));
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~MappedBuffer();

  std::string_view view() const { return {data_, size_}; }
  char* data() { return data_; }
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  void clear() { size_ = 0; }

  // A capacity of at least `bytes`, in whole pages; the bytes may move. As
  // with the standard containers, no room throws std::bad_alloc.
  void reserve(size_t bytes);
  // The capacity cut to `bytes` (never below the size), in whole pages;
  // the pages beyond go back to the kernel.
  void shrink_to(size_t bytes);

  // Room past the end to read into; commit() then adds what was written.
  std::span<char> spare() { return {data_ + size_, capacity_ - size_}; }
  void commit(size_t bytes) { size_ += bytes; }
  // spare() for a buffer that may hold `limit` bytes at most: a full one
  // first doubles, by `least_growth` at least and never past `limit`.
  // Empty once the buffer holds `limit` bytes.
  std::span<char> spare_up_to(size_t limit, size_t least_growth);
  // The bytes added at the end, the buffer doubling when they do not fit.
  void append(const void* bytes, size_t count);

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace quillon
