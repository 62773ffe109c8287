/*
 * Provokes real kernel errors and fills a real pipe, to check that the helpers report the system's
 * text and number and write large data whole.
 */
#include "os/io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "os/error.h"
#include "os/unique_fd.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

TEST(OsError, DescriptionIsTheSystemTextWithTheNumber) {
  EXPECT_EQ(os_error(ENOENT).description, "No such file or directory (os error 2)");
  EXPECT_EQ(os_error(EACCES).description, "Permission denied (os error 13)");
}

TEST(Io, ReadFileReportsTheSystemError) {
  test_support::TempDir dir;
  EXPECT_EQ(read_file(dir.file("missing").c_str()).error().description,
            "No such file or directory (os error 2)");
  // A directory can be opened for reading on Linux and fails at the read, unlike the missing file,
  // which fails at the open.
  EXPECT_EQ(read_file(dir.path().c_str()).error().description, "Is a directory (os error 21)");
}

TEST(Io, WriteToAPipeWithoutReaderFailsInsteadOfKillingTheProcess) {
  ::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  UniqueFd reader(fds[0]);
  UniqueFd writer(fds[1]);
  reader.reset();
  EXPECT_EQ(write_all(writer.get(), "x").error().description, "Broken pipe (os error 32)");
}

TEST(Io, WriteAllContinuesPastAFullPipe) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  UniqueFd reader(fds[0]);
  UniqueFd writer(fds[1]);
  // One MiB is more than a default Linux pipe holds, so the write can finish only while the child
  // drains it.
  const std::string big(1 << 20, 'q');
  std::string received;
  pid_t child = ::fork();
  if (child == 0) {
    // The child's own copy of the write end would keep its read from ever reaching the end.
    writer.reset();
    std::string all;
    (void)read_to_end(reader.get(), all);
    ::_exit(all == big ? 0 : 1);
  }
  reader.reset();
  ASSERT_TRUE(write_all(writer.get(), big).has_value());
  // The child reads until this last write end closes, so waiting before closing would hang.
  writer.reset();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace quillon
