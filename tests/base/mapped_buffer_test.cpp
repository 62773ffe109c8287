/*
 * Drives MappedBuffer through append, reserve, spare, shrink_to, clear and a move, and checks that
 * its bytes survive and its capacity follows. Capacity is measured in whole pages, and memory
 * given up by shrinking has to leave the address space, which the second test asks the kernel
 * about.
 */
#include "base/mapped_buffer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace quillon {
namespace {

std::string numbered(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += std::to_string(i) + ',';
  return text;
}

TEST(MappedBuffer, KeepsItsBytesWhileItGrowsAndShrinks) {
  MappedBuffer buffer;
  const std::string expected = numbered(200'000);  // about 1.3 MB, many growths
  // The text is 1,288,890 bytes, so 1289 appends run and the last one carries 890 bytes.
  for (size_t at = 0; at < expected.size(); at += 1000) {
    const std::string_view piece = std::string_view(expected).substr(at, 1000);
    buffer.append(piece.data(), piece.size());
  }
  ASSERT_EQ(buffer.view(), expected);

  buffer.shrink_to(0);  // never below what it holds
  EXPECT_EQ(buffer.view(), expected);
  EXPECT_GE(buffer.capacity(), expected.size());

  MappedBuffer moved = std::move(buffer);
  EXPECT_EQ(moved.view(), expected);
  EXPECT_EQ(buffer.capacity(), 0u);  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_TRUE(buffer.view().empty());
}

// The pages beyond the new capacity are unmapped, not merely unused.
TEST(MappedBuffer, ShrinkingGivesThePagesBack) {
  const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  MappedBuffer buffer;
  buffer.reserve(64 * page);
  std::memset(buffer.spare().data(), 'x', buffer.capacity());
  char* const tail = buffer.spare().data() + 32 * page;
  // Writing into spare() adds nothing to the contents, so the request alone decides: with
  // 4096-byte pages, 4097 rounds up to 8192.
  buffer.shrink_to(page + 1);
  EXPECT_EQ(buffer.capacity(), 2 * page);
  unsigned char resident = 0;
  EXPECT_EQ(::mincore(tail, page, &resident), -1);
  EXPECT_EQ(errno, ENOMEM);

  buffer.clear();
  buffer.shrink_to(0);
  EXPECT_EQ(buffer.capacity(), 0u);
  buffer.reserve(1);
  EXPECT_EQ(buffer.capacity(), page);
}

}  // namespace
}  // namespace quillon
