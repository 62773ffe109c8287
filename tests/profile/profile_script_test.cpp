/*
 * Runs real shells through run_profile_script and checks what reaches the script: its arguments,
 * pid and pkg, the open descriptors and the state of SIGPIPE. The entry built by the fixture first
 * appends descriptors and signal state to a record file, then calls a script that appends its
 * arguments and variables. run() starts this, waits for the children and returns the record, so
 * nothing is read before it is complete. The tests without the fixture cover calls that must fail
 * before any shell runs.
 */
#include "profile/profile_script.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace quillon {
namespace {

// The script records what it was given; the test then waits for it, which
// the daemon itself never does.
class ProfileScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    (void)::signal(SIGPIPE, SIG_IGN);  // as the daemon has it
    record = dir.file("record");
    // ls and grep run as the shell's children and so inherit exactly its
    // descriptors and ignored signals; ls adds only its own 3.
    script = dir.write("profile.sh",
                       "printf 'args=%s|pid=%s|pkg=%s|' \"$*\" \"$pid\" \"$pkg\" >> " + record + "\n");
    // SigIgn is a hexadecimal mask in which signal n is bit n - 1; SIGPIPE is 13, hence the shift
    // by 12. The text ends in the script's path with no space, so whatever follows it in the
    // command line becomes the script's arguments.
    entry_prefix =
        "printf 'fds=%s|sigpipe=%s|' \"$(ls /proc/self/fd | tr '\\n' ' ')\" "
        "\"$(( 0x$(grep SigIgn /proc/self/status | cut -f2) >> 12 & 1 ))\" >> " +
        record + "; sh " + script;
  }

  std::string run(int32_t pid, std::string_view package, Mode mode, const std::string& entry) {
    PowerConfig power{.features = {}, .entry = entry_prefix + entry};
    auto started = run_profile_script(pid, package, mode, power);
    // Not an ASSERT, because those return without a value and so cannot be used in a function that
    // returns a string.
    EXPECT_TRUE(started.has_value()) << started.error().description;
    // wait gives -1 once no child is left, so the loop ends only after the shell has finished
    // writing the record.
    while (::wait(nullptr) > 0) {
    }
    return test_support::TempDir::read(record);
  }

  test_support::TempDir dir;
  std::string record;
  std::string script;
  std::string entry_prefix;
};

// An ignored signal stays ignored across exec, and SetUp ignores SIGPIPE, so sigpipe=0 shows that
// it was reset for the script. The space after 3 comes from tr, which turns the last line feed of
// ls into a space.
constexpr std::string_view kClean = "fds=0 1 2 3 |sigpipe=0|";

TEST_F(ProfileScriptTest, StartUpCallGivesInitWithPidMinusOneAndEmptyPackage) {
  EXPECT_EQ(run(-1, "", Mode::init, ""), std::string(kClean) + "args=init|pid=-1|pkg=|");
}

TEST_F(ProfileScriptTest, EntryIsSplitByTheShellAndTheModeComesLast) {
  // The two blanks between --fast and now come back as one: the shell splits the entry into words
  // and "$*" joins them again with single spaces.
  EXPECT_EQ(run(812, "com.app", Mode::performance, " --fast  now"),
            std::string(kClean) + "args=--fast now performance|pid=812|pkg=com.app|");
}

TEST_F(ProfileScriptTest, ShellMetacharactersInThePackageAreInert) {
  // Quotes, a semicolon, both forms of command substitution and a pipe would each act if the
  // package were pasted into the command line. It has to come back byte for byte, and the touch
  // must not have run.
  const std::string package = "a b'\"; touch " + dir.file("pwned") + " $(id) `id` |";
  EXPECT_EQ(run(7, package, Mode::pedestal, ""),
            std::string(kClean) + "args=pedestal|pid=7|pkg=" + package + "|");
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}

TEST_F(ProfileScriptTest, InheritedPidAndPkgAreReplacedAndOtherVariablesKept) {
  ::setenv("pid", "999", 1);
  ::setenv("pkg", "stale", 1);
  ::setenv("QUILLON_TEST_KEPT", "yes", 1);
  // The leading semicolon ends the script call, so args stays empty, and the closing true takes
  // the mode name that is added last. The pattern matches lines starting with pid= or pkg=, so a
  // count of 2 means one of each.
  const std::string out =
      run(5, "fresh", Mode::fast,
          "; echo \"$QUILLON_TEST_KEPT $(env | grep -c '^p[ik][dg]=')\" >> " + record + "; true");
  ::unsetenv("pid");
  ::unsetenv("pkg");
  ::unsetenv("QUILLON_TEST_KEPT");
  EXPECT_EQ(out, std::string(kClean) + "args=|pid=5|pkg=fresh|yes 2\n");
}

TEST_F(ProfileScriptTest, DescriptorsLeftOpenByTheDaemonsParentDoNotReachTheScript) {
  // Without O_CLOEXEC this descriptor would survive exec by itself; if it did, the list in the
  // record would hold one number more than kClean allows.
  const int inherited = ::open("/dev/null", O_RDONLY);  // NOLINT(android-cloexec-open): the point
  ASSERT_GE(inherited, 3);
  const std::string out = run(1, "p", Mode::balance, "");
  ::close(inherited);
  EXPECT_EQ(out, std::string(kClean) + "args=balance|pid=1|pkg=p|");
}

TEST_F(ProfileScriptTest, EmptyEntryGivesASpaceAndTheModeName) {
  // A stand-in for sh that records each argument it is given in brackets.
  const std::string shell =
      dir.write("shell", "#!/bin/sh\nfor arg in \"$@\"; do printf '[%s]' \"$arg\"; done >> " + record + "\n");
  // A file made by ofstream has no execute permission, and this one is started directly as a
  // program.
  std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
  PowerConfig power{.features = {}, .entry = ""};
  auto started = run_profile_script(1, "p", Mode::balance, power, shell.c_str());
  ASSERT_TRUE(started.has_value()) << started.error().description;
  while (::wait(nullptr) > 0) {
  }
  // Two arguments in all: the space between entry and mode is there even when the entry is empty,
  // and it stays inside the one command string.
  EXPECT_EQ(test_support::TempDir::read(record), "[-c][ balance]");
}

TEST(ProfileScript, NulInCommandOrPackageStartsNothing) {
  // The length is given because a string built from the bare literal would end at the NUL: 4
  // letters, the NUL and the x make 6.
  PowerConfig power{.features = {}, .entry = std::string("echo\0x", 6)};
  EXPECT_EQ(run_profile_script(1, "p", Mode::fast, power).error().description,
            "nul byte found in provided data");
  power.entry = "true";
  EXPECT_EQ(run_profile_script(1, std::string_view("p\0q", 3), Mode::fast, power).error().description,
            "nul byte found in provided data");
  // With WNOHANG a running child would give 0 and a finished one its pid; -1 means there is no
  // child at all.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(ProfileScript, NoShellOnPathIsTheSystemError) {
  // Copied into a string because the later setenv may invalidate what getenv returned. PATH is put
  // back before the check, so tests that run afterwards still find sh.
  const std::string saved = std::getenv("PATH");
  ::setenv("PATH", "/nonexistent-quillon", 1);
  PowerConfig power{.features = {}, .entry = "true"};
  auto started = run_profile_script(1, "p", Mode::fast, power);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(started.error().description, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace quillon
