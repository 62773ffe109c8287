/*
 * Keeps a growable byte buffer in a private anonymous mapping, sized in whole pages. Growth from
 * spare_up_to and append goes through reserve, which maps the first pages or lets mremap extend
 * them, so pointers and spans taken earlier may dangle afterwards. shrink_to returns the tail
 * pages, and the destructor unmaps what is left.
 */
#include "base/mapped_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace quillon {
namespace {

size_t whole_pages(size_t bytes) {
  static const auto kPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + kPage - 1) / kPage * kPage;
}

}  // namespace

MappedBuffer::~MappedBuffer() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

void MappedBuffer::reserve(size_t bytes) {
  if (bytes <= capacity_) return;
  const size_t capacity = whole_pages(bytes);
  void* data = data_ == nullptr
                   ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                   : ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
  if (data == MAP_FAILED) throw std::bad_alloc();
  // Set only after the check, so a failed growth leaves the old mapping and its bytes intact.
  data_ = static_cast<char*>(data);
  capacity_ = capacity;
}

std::span<char> MappedBuffer::spare_up_to(size_t limit, size_t least_growth) {
  if (size_ == capacity_ && size_ < limit)
    reserve(std::min(std::max(2 * capacity_, size_ + least_growth), limit));
  // Whole pages can overshoot limit, hence the clipping: with 4096-byte pages, 4096 bytes held and
  // a limit of 5000, capacity becomes 8192 but the span has 904 bytes.
  return spare().first(std::min(capacity_, limit) - std::min(size_, limit));
}

void MappedBuffer::append(const void* bytes, size_t count) {
  if (capacity_ - size_ < count) reserve(std::max(2 * capacity_, size_ + count));
  std::memcpy(data_ + size_, bytes, count);
  size_ += count;
}

void MappedBuffer::shrink_to(size_t bytes) {
  const size_t capacity = whole_pages(std::max(bytes, size_));
  if (capacity >= capacity_) return;
  if (capacity == 0) {
    ::munmap(data_, capacity_);
    data_ = nullptr;
  } else {
    // Shrinking in place cannot fail for want of room; should it fail
    // anyway, the buffer simply stays as large as it was.
    void* data = ::mremap(data_, capacity_, capacity, 0);
    if (data == MAP_FAILED) return;
  }
  capacity_ = capacity;
}

}  // namespace quillon
