#include "config/config_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "support/temp_dir.h"

namespace quillon {
namespace {

class ConfigWatchTest : public testing::Test {
 protected:
  test_support::TempDir dir;
  std::string path = dir.write("config.toml", "x");
};

TEST_F(ConfigWatchTest, MissingFileFailsAtAddingTheWatch) {
  auto watch = open_config_watch(dir.file("none").c_str());
  ASSERT_FALSE(watch.has_value());
  EXPECT_EQ(watch.error().step, WatchStep::add_watch);
  EXPECT_EQ(watch.error().error.description, "No such file or directory (os error 2)");
}

TEST_F(ConfigWatchTest, AWriteIsSeenOnceAndReadingTheFileIsNot) {
  auto watch = open_config_watch(path.c_str());
  ASSERT_TRUE(watch.has_value());
  EXPECT_FALSE(config_changed(*watch));
  (void)test_support::TempDir::read(path);
  EXPECT_FALSE(config_changed(*watch));
  for (int i = 0; i < 100; ++i) dir.write("config.toml", "y");  // far more events than the buffer holds
  EXPECT_TRUE(config_changed(*watch));
  ASSERT_TRUE(renew_config_watch(*watch, path.c_str()).has_value());
  // What did not fit is not known to be older than the read: one more change.
  EXPECT_TRUE(config_changed(*watch));
  ASSERT_TRUE(renew_config_watch(*watch, path.c_str()).has_value());
  EXPECT_FALSE(config_changed(*watch));
}

// Saved after the tick's read, before the renewal: the old instance holds
// its events, and the next read reports them although the new one has none.
TEST_F(ConfigWatchTest, AnEditBetweenTheReadAndTheRenewalIsNotLost) {
  auto watch = open_config_watch(path.c_str());
  ASSERT_TRUE(watch.has_value());
  EXPECT_FALSE(config_changed(*watch));
  dir.write("config.toml", "y");
  ASSERT_TRUE(renew_config_watch(*watch, path.c_str()).has_value());
  EXPECT_TRUE(config_changed(*watch));
  ASSERT_TRUE(renew_config_watch(*watch, path.c_str()).has_value());
  EXPECT_FALSE(config_changed(*watch));
}

TEST_F(ConfigWatchTest, RenewalFollowsAFileReplacedByRename) {
  auto watch = open_config_watch(path.c_str());
  ASSERT_TRUE(watch.has_value());
  const std::string fresh = dir.write("config.toml.tmp", "z");
  ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
  ASSERT_TRUE(renew_config_watch(*watch, path.c_str()).has_value());
  dir.write("config.toml", "w");
  EXPECT_TRUE(config_changed(*watch));
}

TEST_F(ConfigWatchTest, InstanceIsCloseOnExec) {
  auto watch = open_config_watch(path.c_str());
  ASSERT_TRUE(watch.has_value());
  EXPECT_NE(::fcntl(watch->instance.get(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_NE(::fcntl(watch->instance.get(), F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
}  // namespace quillon
