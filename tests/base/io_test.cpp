/*
 * Checks the file and pipe helpers against real kernel objects instead of mocks. A table of cases
 * builds one path each in a temporary directory and expects read_file either to return the whole
 * file or to fail with an exact message. The remaining tests use pipes to reach what a plain file
 * cannot show: input whose size is not known beforehand, a reader that has gone, and a write
 * larger than the pipe holds. In those, the order in which the ends are closed matters, because a
 * read sees the end of input only when no write end is left open.
 */
#include "base/io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/unique_fd.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

TEST(OsError, DescriptionIsTheSystemTextWithTheNumber) {
  // The numbers and wording are those of Linux, so these expectations hold for that platform and
  // an untranslated message text.
  EXPECT_EQ(os_error(ENOENT).description, "No such file or directory (os error 2)");
  EXPECT_EQ(os_error(EACCES).description, "Permission denied (os error 13)");
}

struct FileCase {
  std::string name;
  std::function<std::string(test_support::TempDir&)> make;  // returns the path to read
  std::string error;                                        // empty: read whole
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const FileCase& row, std::ostream* out) { *out << row.name; }
};

class ReadFileTest : public testing::TestWithParam<FileCase> {};

// Only a regular file within the bound is read; anything else is refused
// at once, without blocking (a FIFO without writer) and without reading.
TEST_P(ReadFileTest, ReadsOnlyARegularFileWithinTheBound) {
  test_support::TempDir dir;
  const std::string path = GetParam().make(dir);
  auto text = read_file(path.c_str());
  if (GetParam().error.empty()) {
    ASSERT_TRUE(text.has_value()) << text.error().description;
    // Only the size is compared, which is enough to notice a short read. file_size follows
    // symbolic links, so the linked case is measured at its target.
    EXPECT_EQ(text->size(), std::filesystem::file_size(path));
  } else {
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().description, GetParam().error);
  }
}

// Extending an empty file with truncate leaves a hole, so even the 2 GiB case needs hardly any
// disk space. EXPECT is used because ASSERT cannot return from a function that yields a value.
std::string sparse(test_support::TempDir& dir, off_t size) {
  const std::string path = dir.write("sparse", "");
  EXPECT_EQ(::truncate(path.c_str(), size), 0);
  return path;
}

// The last argument turns the case name into the test name, so names must be unique and consist of
// letters, digits and underscores. The two cases around kMaxFileSize pin the bound as inclusive:
// exactly that size is read, one byte more is refused.
INSTANTIATE_TEST_SUITE_P(
    Io, ReadFileTest,
    testing::Values(
        FileCase{"missing", [](test_support::TempDir& d) { return d.file("missing"); },
                 "No such file or directory (os error 2)"},
        FileCase{"directory", [](test_support::TempDir& d) { return d.path().string(); },
                 "Is a directory (os error 21)"},
        FileCase{"fifo",
                 [](test_support::TempDir& d) {
                   const std::string path = d.file("fifo");
                   EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
                   return path;
                 },
                 "not a regular file"},
        FileCase{"character_device", [](test_support::TempDir&) { return std::string("/dev/zero"); },
                 "not a regular file"},
        FileCase{"symlink_to_a_device",
                 [](test_support::TempDir& d) {
                   // The link itself is harmless to open; the case shows that the type check
                   // applies to what the link leads to.
                   const std::string path = d.file("link");
                   EXPECT_EQ(::symlink("/dev/zero", path.c_str()), 0);
                   return path;
                 },
                 "not a regular file"},
        FileCase{"symlink_to_a_regular_file",
                 [](test_support::TempDir& d) {
                   const std::string path = d.file("link");
                   EXPECT_EQ(::symlink(d.write("real", "content").c_str(), path.c_str()), 0);
                   return path;
                 },
                 ""},
        FileCase{"at_the_bound", [](test_support::TempDir& d) { return sparse(d, kMaxFileSize); }, ""},
        FileCase{"one_byte_beyond_the_bound",
                 [](test_support::TempDir& d) { return sparse(d, kMaxFileSize + 1); }, "file too large"},
        FileCase{"sparse_2_gib", [](test_support::TempDir& d) { return sparse(d, off_t{2} << 30); },
                 "file too large"}),
    [](const auto& row) { return row.param.name; });

// The bound holds while reading too, for what grows after it was measured.
TEST(Io, ReadToEndStopsAtItsBound) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  UniqueFd reader(fds[0]);
  UniqueFd writer(fds[1]);
  // 101 bytes fit into the pipe's buffer, so the write finishes although nobody is reading yet.
  ASSERT_TRUE(write_all(writer.get(), std::string(101, 'x')).has_value());
  // Without this a reader that missed its bound would wait for more input forever instead of
  // failing the test.
  writer.reset();
  MappedBuffer text;
  auto read = read_to_end(reader.get(), text, 100);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().description, "file too large");
  // One byte beyond the bound of 100 may be read, as that is how an input that is too long can be
  // told from one that just fits.
  EXPECT_LE(text.size(), 101u);
}

TEST(Io, WriteToAPipeWithoutReaderFailsInsteadOfKillingTheProcess) {
  (void)::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  UniqueFd reader(fds[0]);
  UniqueFd writer(fds[1]);
  // Closes the only read end before the write. With SIGPIPE ignored the kernel then reports EPIPE,
  // number 32, to the writer.
  reader.reset();
  EXPECT_EQ(write_all(writer.get(), "x").error().description, "Broken pipe (os error 32)");
}

TEST(Io, WriteAllContinuesPastAFullPipe) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  UniqueFd reader(fds[0]);
  UniqueFd writer(fds[1]);
  // 1 << 20 is 1048576 bytes, well above the usual 65536 of a Linux pipe, so the write can only
  // finish while the child drains the other end.
  const std::string big(1 << 20, 'q');
  pid_t child = ::fork();
  if (child == 0) {
    // The child inherited a write end as well. Left open, it would keep its own read from ever
    // seeing the end of input.
    writer.reset();
    MappedBuffer all;
    // The result travels in the exit status, since a failed expectation in the child would not
    // reach the parent's test run. _exit leaves out the exit handlers and stdio buffers copied
    // from the parent.
    const bool read = read_to_end(reader.get(), all).has_value();
    ::_exit(read && all.view() == big ? 0 : 1);
  }
  // With the parent's read end closed, a child that dies early makes the write fail instead of
  // block.
  reader.reset();
  ASSERT_TRUE(write_all(writer.get(), big).has_value());
  // Has to come before waitpid: the child reads until the pipe is closed, and both processes would
  // otherwise wait for each other.
  writer.reset();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace quillon
