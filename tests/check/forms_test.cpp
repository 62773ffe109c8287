// The documents quillon-check prints, key for key, as the module's web page
// reads them.
#include "check/forms.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace quillon::check {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Relative on purpose: it is joined to the temporary root both when files are written and when
// expected paths are built.
constexpr const char* kConfigDir = "data/media/0/Android/quillon";
// Package a stands in two lists and the later one, fast, wins. That is why the expected counts say
// performance 1, not 2.
constexpr const char* kValidConfig =
    "[global]\nonscreen_mode = 'balance'\noffscreen_mode = 'powersave'\n[powersave]\nlist = ['b']\n"
    "[balance]\nlist = []\n[performance]\nlist = ['c', 'a']\n[fast]\nlist = ['a']\n";

// Gives each test its own temporary root and derives the checked paths from it, so the fixed
// device paths resolve inside that directory.
class Forms : public ::testing::Test {
 protected:
  // Creating the configuration directory also creates data/, where the tests put powercfg.json and
  // the script.
  Forms() : paths_(check_paths(dir_.path().string())) { fs::create_directories(dir_.file(kConfigDir)); }

  // Takes a copy of the options, so a test can change one field and run again. The paths come from
  // the fixture, not from the options.
  Output run(Options options) const { return run_form(options, paths_); }
  [[nodiscard]] std::string root() const { return dir_.path().string(); }

  // Has to stay ahead of paths_: members are initialised in declaration order, and paths_ is built
  // from this directory.
  TempDir dir_;
  CheckPaths paths_;
};

// Goes through three states of one root: nothing installed, everything valid, and a script that
// may not be executed.
TEST_F(Forms, SetupReportsEachCheck) {
  Options options;
  options.json = true;
  // A missing descriptor does not stop the configuration check. There is no script entry, because
  // without a descriptor no script is known. In JSON form the failure shows in the status and on
  // stdout, while stderr stays empty.
  Output output = run(options);
  EXPECT_EQ(output.status, 1);
  EXPECT_EQ(output.stream(true), "");
  EXPECT_EQ(output.stream(false),
            R"j({"ok":false,"kind":"setup","checks":[{"what":"descriptor","path":")j" + root() +
                R"j(/data/powercfg.json","ok":false,"error":"No such file or directory (os error 2)",)j"
                R"j("problem":"no power profile installed: )j" +
                root() +
                R"j(/data/powercfg.json is missing","message":"No such file or directory (os error 2)",)j"
                R"j("line":null,"column":null,"length":null},{"what":"config","path":")j" +
                root() + "/" + kConfigDir +
                R"j(/config.toml","ok":false,"error":"No such file or directory (os error 2)",)j"
                R"j("problem":"no configuration: )j" +
                root() + "/" + kConfigDir +
                R"j(/config.toml is missing","message":"No such file or directory (os error 2)",)j"
                R"j("line":null,"column":null,"length":null}]})j"
                "\n");

  // The script to check is the first word of entry, looked up under the root, so `--quiet` is no
  // part of its path. The two features are strict and pedestal, in that order.
  dir_.write("data/powercfg.json", R"j({"entry":"/data/p.sh --quiet","features":[false,true]})j");
  fs::permissions(dir_.write("data/p.sh", "#!/bin/sh\n"), fs::perms::owner_all);
  dir_.write(std::string(kConfigDir) + "/config.toml", kValidConfig);
  output = run(options);
  EXPECT_EQ(output.status, 0);
  EXPECT_EQ(
      output.stream(false),
      R"j({"ok":true,"kind":"setup","checks":[{"what":"descriptor","path":")j" + root() +
          R"j(/data/powercfg.json","ok":true,"entry":"/data/p.sh --quiet","strict":false,"pedestal":true},)j"
          R"j({"what":"script","path":")j" +
          root() + R"j(/data/p.sh","ok":true},{"what":"config","path":")j" + root() + "/" + kConfigDir +
          R"j(/config.toml","ok":true,"onscreen_mode":"balance","offscreen_mode":"powersave",)j"
          R"j("counts":{"powersave":1,"balance":0,"performance":1,"fast":1},)j"
          R"j("apps":{"a":"fast","b":"powersave","c":"performance"}}]})j"
          "\n");

  // In text, each problem in words and then the daemon's line for it.
  fs::permissions(dir_.file("data/p.sh"), fs::perms::owner_read);
  options.json = false;
  output = run(options);
  EXPECT_EQ(output.status, 1);
  // Three checks give four pieces, since the failed script takes two: its explanation on stdout
  // and the daemon's line on stderr. The configuration is still checked after it.
  ASSERT_EQ(output.pieces.size(), 4u);
  EXPECT_EQ(output.pieces[1].text,
            "script FAILED: the profile script " + root() + "/data/p.sh is not executable\n");
  EXPECT_FALSE(output.pieces[1].to_stderr);
  EXPECT_EQ(output.pieces[2].text, "Error: Permission denied (os error 13)\n");
  EXPECT_TRUE(output.pieces[2].to_stderr);
  EXPECT_EQ(output.pieces[3].text,
            "config ok: " + root() + "/" + kConfigDir +
                "/config.toml: onscreen_mode balance, offscreen_mode powersave; packages: "
                "powersave 1, balance 0, performance 1, fast 1\n");
}

TEST_F(Forms, FileFormsGiveTheDaemonsLineAndItsPlace) {
  const std::string file = dir_.write("c.toml", "[global]\nonscreen_mode = balance\n");
  Options options;
  options.form = Form::config;
  options.file = file;
  Output output = run(options);
  EXPECT_EQ(output.status, 1);
  // Ends in two line feeds: the description brings its own, and printing adds another.
  EXPECT_EQ(output.stream(true),
            "Error: TOML parse error at line 2, column 17\n  |\n2 | onscreen_mode = balance\n"
            "  |                 ^\ninvalid value\nexpected string, integer, float, boolean, date-time, `[`, "
            "`{`\n\n");
  // The same failure as one JSON object. `error` keeps the whole layout and `message` joins its
  // last two lines. Inside the raw strings \n is the two-character JSON escape; only the closing
  // literal is a real line feed.
  options.json = true;
  output = run(options);
  EXPECT_EQ(output.stream(true), "");
  EXPECT_EQ(
      output.stream(false),
      R"j({"ok":false,"kind":"config","path":")j" + file +
          R"j(","error":"TOML parse error at line 2, column 17\n  |\n2 | onscreen_mode = balance\n  |)j"
          R"j(                 ^\ninvalid value\nexpected string, integer, float, boolean, date-time, `[`, `{`\n",)j"
          R"j("problem":"the configuration )j" +
          file +
          R"j( has a TOML error","message":"invalid value, expected string, integer, float, boolean, )j"
          R"j(date-time, `[`, `{`","line":2,"column":17,"length":1})j"
          "\n");

  // Without a features member the descriptor reads as strict on and pedestal off. This form does
  // not look for the script: none is written here, and it still succeeds.
  options.form = Form::descriptor;
  options.file = dir_.write("d.json", R"j({"entry":"sh /data/powercfg.sh"})j");
  output = run(options);
  EXPECT_EQ(output.status, 0);
  EXPECT_EQ(output.stream(false), R"j({"ok":true,"kind":"descriptor","path":")j" + options.file +
                                      R"j(","entry":"sh /data/powercfg.sh","strict":true,"pedestal":false})j"
                                      "\n");
}

// Screen and charging are left unset at first, and the output shows what is then assumed: screen
// on, not charging.
TEST_F(Forms, ExplainSaysWhy) {
  dir_.write("data/powercfg.json", R"j({"entry":"x","features":[true,true]})j");
  dir_.write(std::string(kConfigDir) + "/config.toml", kValidConfig);
  Options options;
  options.form = Form::explain;
  options.package = "c";
  options.json = true;
  Output output = run(options);
  EXPECT_EQ(output.status, 0);
  EXPECT_EQ(output.stream(false),
            R"j({"ok":true,"kind":"explain","package":"c","pid":null,"mode":"performance","source":"list",)j"
            R"j("reason":"c is in the [performance] list","screen_on":true,"charging":false,"strict":true,)j"
            R"j("pedestal":true,"live":false})j"
            "\n");
  // Charging now outranks the list: c is still listed under performance, but the descriptor has
  // pedestal on.
  options.json = false;
  options.charging = true;
  output = run(options);
  EXPECT_EQ(output.stream(false),
            "c: pedestal (the phone is charging and the power profile has the pedestal feature on)\n"
            "screen on, charging; strict on, pedestal on\n");

  // --live reads the battery status file under the root; none is there.
  options.charging.reset();
  // The hand-set charging state is cleared first, as live mode reads the state itself.
  options.live = true;
  options.json = true;
  output = run(options);
  EXPECT_EQ(output.status, 1);
  EXPECT_NE(output.stream(false).find(R"j("ok":false,"kind":"explain")j"), std::string::npos)
      << output.stream(false);
}

}  // namespace
}  // namespace quillon::check
