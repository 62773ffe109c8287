/*
 * Publishes a package name and pid into a temporary directory and checks the bytes, modes and
 * error texts that result. Each test first calls create_publication_dir, then publish_top_app,
 * then reads the two files back. The last test also publishes before the directory exists. The
 * failure tests plant a symbolic link, a FIFO or a plain file first and expect a Linux error text,
 * or the type check's own.
 */
#include "probes/publication.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace quillon {
namespace {

class PublicationTest : public testing::Test {
 protected:
  // The order of these members matters: paths is built from root, and both file names from
  // paths.dir.
  test_support::TempDir root;
  PublicationPaths paths = publication_paths(root.file("topapp_rs"));
  std::string pkg = paths.dir + "/pkg";
  std::string pid = paths.dir + "/pid";
};

TEST_F(PublicationTest, WritesPackageAndPidWithoutLineEnds) {
  create_publication_dir(paths);
  ASSERT_TRUE(publish_top_app(paths, TopApp{"", -1}).has_value());
  EXPECT_EQ(test_support::TempDir::read(pkg), "");
  EXPECT_EQ(test_support::TempDir::read(pid), "-1");
  ASSERT_TRUE(publish_top_app(paths, TopApp{"com.example.app", 0}).has_value());
  EXPECT_EQ(test_support::TempDir::read(pkg), "com.example.app");
  EXPECT_EQ(test_support::TempDir::read(pid), "0");  // "-1" truncated, nothing left over
}

TEST_F(PublicationTest, NewDirectoryAndFilesAreWritableByTheOwnerOnly) {
  // With the mask cleared, the modes below come from the code under test alone. A usual mask of
  // 022 would turn 0777 into 0755 and hide a directory created too open.
  const mode_t old_mask = ::umask(0);
  create_publication_dir(paths);
  ASSERT_TRUE(publish_top_app(paths, TopApp{"a", 1}).has_value());
  ::umask(old_mask);
  struct stat info{};
  ASSERT_EQ(::stat(paths.dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  ASSERT_EQ(::stat(pkg.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(PublicationTest, ExistingFilesKeepTheirMode) {
  create_publication_dir(paths);
  ASSERT_TRUE(publish_top_app(paths, TopApp{"a", 1}).has_value());
  // 0600 differs from the 0644 a new file gets, so replacing the file or resetting its mode would
  // show.
  ASSERT_EQ(::chmod(pid.c_str(), 0600), 0);
  ASSERT_TRUE(publish_top_app(paths, TopApp{"b", 2}).has_value());
  struct stat info{};
  ASSERT_EQ(::stat(pid.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(PublicationTest, PlantedSymlinkIsRefusedAndItsTargetUntouched) {
  create_publication_dir(paths);
  const std::string victim = root.write("victim", "precious");
  ASSERT_EQ(::symlink(victim.c_str(), pkg.c_str()), 0);
  EXPECT_EQ(publish_top_app(paths, TopApp{"x", 1}).error().description,
            "Too many levels of symbolic links (os error 40)");
  EXPECT_EQ(test_support::TempDir::read(victim), "precious");
}

TEST_F(PublicationTest, PlantedFifoNeitherBlocksNorIsWritten) {
  create_publication_dir(paths);
  ASSERT_EQ(::mkfifo(pid.c_str(), 0666), 0);
  EXPECT_EQ(publish_top_app(paths, TopApp{"x", 1}).error().description,
            "No such device or address (os error 6)");
  // With a reader present the open succeeds, and the type check refuses it.
  const int reader = ::open(pid.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // O_NONBLOCK let this open return without waiting for a writer.
  ASSERT_GE(reader, 0);
  EXPECT_EQ(publish_top_app(paths, TopApp{"x", 1}).error().description, "not a regular file");
  ::close(reader);
}

TEST_F(PublicationTest, MissingDirectoryOrPlainFileInItsPlaceFailsAtPkg) {
  EXPECT_EQ(publish_top_app(paths, TopApp{"x", 1}).error().description,
            "No such file or directory (os error 2)");
  // A plain file now holds the directory's name, so looking up pkg beneath it fails with error 20
  // instead of 2.
  root.write("topapp_rs", "");
  create_publication_dir(paths);
  EXPECT_EQ(publish_top_app(paths, TopApp{"x", 1}).error().description, "Not a directory (os error 20)");
}

}  // namespace
}  // namespace quillon
