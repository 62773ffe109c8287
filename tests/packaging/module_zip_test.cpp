// What ships: the zip's layout, its module.prop, the binaries in it, and the
// default configuration and examples it carries.
#include <elf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "config/parse_config.h"
#include "packaging/elf_info.h"
#include "packaging/module_env.h"
#include "profile/power_config.h"
#include "support/temp_dir.h"

namespace quillon::test_support {
namespace {

namespace fs = std::filesystem;

// Applies to each binary on its own, and a binary of exactly 1048576 bytes still passes.
constexpr size_t kSizeBudget = size_t{1024} * 1024;
// Applies to the sum of the files in the packed webroot folder, bridge included; the total must
// stay below 102400 bytes.
constexpr size_t kPageBudget = size_t{100} * 1024;
constexpr const char* kPageSource = QUILLON_SOURCE_DIR "/packaging/webroot";

class ModuleZip : public ModuleZipTest {
 protected:
  // Splits each line at its first '=', so a value may itself contain '='. Lines without one are
  // skipped, and of two lines with the same key the later wins.
  [[nodiscard]] std::map<std::string, std::string> module_prop() const {
    std::map<std::string, std::string> prop;
    std::istringstream lines(packed("module.prop"));
    for (std::string line; std::getline(lines, line);) {
      const auto equals = line.find('=');
      if (equals != std::string::npos) prop[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return prop;
  }
};

TEST_F(ModuleZip, IsNamedForTheBuildVersion) {
  EXPECT_EQ(fs::path(zip_).filename().string(), "quillon-" QUILLON_VERSION ".zip");
}

// Compares whole sets, so a stray file in the zip fails the test just as a missing one does. Only
// regular files are collected, with paths relative to the unpacked root; a new module file has to
// be added to the list here.
TEST_F(ModuleZip, HoldsExactlyTheModuleFiles) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(unpacked())) {
    if (entry.is_regular_file()) entries.insert(fs::relative(entry.path(), unpacked()).string());
  }
  const std::set<std::string> expected = {
      "META-INF/com/google/android/update-binary",
      "META-INF/com/google/android/updater-script",
      "action.sh",
      "bin/arm64-v8a/quillon",
      "bin/arm64-v8a/quillon-check",
      "bin/armeabi-v7a/quillon",
      "bin/armeabi-v7a/quillon-check",
      "common.sh",
      "config.toml",
      "customize.sh",
      "examples/README.md",
      "examples/powercfg.json",
      "examples/powercfg.sh",
      "module.prop",
      "service.sh",
      "uninstall.sh",
  };
  // The web page: packaging/webroot/ as it is, and the manager's bridge.
  std::set<std::string> expected_with_page = expected;
  // The page's names are read from the source folder, so a page file added there is expected in
  // the zip without a change here. The listing is not recursive: a subfolder would be expected
  // under its own name, while the zip's side lists only the files inside it, and the sets would
  // differ.
  for (const auto& entry : fs::directory_iterator(kPageSource)) {
    expected_with_page.insert("webroot/" + entry.path().filename().string());
  }
  expected_with_page.insert("webroot/kernelsu.js");
  EXPECT_EQ(entries, expected_with_page);
  EXPECT_EQ(packed("META-INF/com/google/android/updater-script"), "#MAGISK\n");
}

// Root managers show webroot/index.html offline: the page must be the
// source's, with the bridge it imports, within its budget.
TEST_F(ModuleZip, WebrootHoldsThePageAndItsBridgeWithinBudget) {
  size_t total = 0;
  for (const auto& entry : fs::directory_iterator(unpacked("webroot"))) total += fs::file_size(entry.path());
  EXPECT_LT(total, kPageBudget);
  for (const auto& entry : fs::directory_iterator(kPageSource)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(packed("webroot/" + name), TempDir::read(entry.path().string())) << name;
  }
  const std::string bridge = packed("webroot/kernelsu.js");
  EXPECT_NE(bridge.find("export function exec("), std::string::npos) << "no exec in the bundled bridge";
}

TEST_F(ModuleZip, ModulePropCarriesTheBuildVersion) {
  // Not const, because operator[] inserts an empty string for a missing key. A missing key
  // therefore fails the comparisons below like an empty value would.
  auto prop = module_prop();
  EXPECT_EQ(prop["id"], "quillon");
  EXPECT_EQ(prop["version"], QUILLON_VERSION);
  int major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(QUILLON_VERSION, "%d.%d.%d", &major, &minor, &patch), 3);
  // Two decimal digits each for minor and patch: 1.2.3 gives 10000 + 200 + 3 = 10203. The codes
  // keep the order of the versions only while both stay below 100, since 1.0.100 and 1.1.0 would
  // both give 10100.
  EXPECT_EQ(prop["versionCode"], std::to_string(major * 10000 + minor * 100 + patch));
  for (const char* key : {"name", "author", "description"}) {
    EXPECT_FALSE(prop[key].empty()) << "module.prop has no " << key;
  }
}

TEST_F(ModuleZip, BinariesAreStaticStrippedAndWithinBudget) {
  struct Row {
    const char* entry;
    bool is_64_bit;
    uint16_t machine;
  };
  for (const Row& row :
       {Row{"bin/arm64-v8a/quillon", true, EM_AARCH64}, Row{"bin/arm64-v8a/quillon-check", true, EM_AARCH64},
        Row{"bin/armeabi-v7a/quillon", false, EM_ARM}, Row{"bin/armeabi-v7a/quillon-check", false, EM_ARM}}) {
    SCOPED_TRACE(row.entry);
    const std::string bytes = packed(row.entry);
    const auto info = read_elf_info(bytes);
    // Must come before the fields are read through info. A failure here leaves the whole test, so
    // the rows after it are not checked.
    ASSERT_TRUE(info) << "not an ELF file";
    EXPECT_EQ(info->is_64_bit, row.is_64_bit);
    EXPECT_EQ(info->machine, row.machine);
    EXPECT_FALSE(info->has_interpreter) << "dynamically linked: it would need a loader on the device";
    EXPECT_FALSE(info->has_symbol_table) << "not stripped";
    EXPECT_LE(bytes.size(), kSizeBudget);
  }
}

TEST_F(ModuleZip, CarriesTheScriptsDefaultConfigurationAndExamplesOfTheTree) {
  for (const std::string file : {"customize.sh", "service.sh", "action.sh", "uninstall.sh", "common.sh",
                                 "config.toml", "examples/powercfg.json", "examples/powercfg.sh"}) {
    SCOPED_TRACE(file);
    // The examples lie at the top of the source tree and the rest under packaging/, though the zip
    // has the scripts at its root: "action.sh" is compared with packaging/action.sh,
    // "examples/powercfg.sh" with examples/powercfg.sh.
    const std::string source =
        std::string(QUILLON_SOURCE_DIR) + (file.starts_with("examples/") ? "/" : "/packaging/") + file;
    EXPECT_EQ(packed(file), TempDir::read(source));
  }
}

// The default file is what a new user runs on: it must load as shipped.
TEST(ShippedDefaults, DefaultConfigurationIsValid) {
  const auto config = parse_config(TempDir::read(QUILLON_SOURCE_DIR "/packaging/config.toml"));
  ASSERT_TRUE(config) << config.error().description;
  EXPECT_EQ(config->onscreen_mode, Mode::balance);
  EXPECT_EQ(config->offscreen_mode, Mode::powersave);
  EXPECT_TRUE(config->app_modes.empty());
}

TEST(ShippedDefaults, ExampleDescriptorIsValid) {
  const auto descriptor = parse_power_config(TempDir::read(QUILLON_SOURCE_DIR "/examples/powercfg.json"));
  ASSERT_TRUE(descriptor) << descriptor.error().description;
  EXPECT_EQ(descriptor->entry, "sh /data/powercfg.sh");
  EXPECT_FALSE(descriptor->features.strict);
  EXPECT_TRUE(descriptor->features.pedestal);
}

// The example script is started the way the daemon starts a profile script.
TEST(ShippedDefaults, ExampleScriptLogsTheModeAndApp) {
  // The assignments in front of sh put pkg and pid in the environment, which the inner shell and
  // the script inherit; the mode is the script's only argument. Standard error joins the pipe, so
  // a complaint from the shell shows up in the compared line.
  const std::string command =
      "pkg=com.example.game pid=4711 sh -c 'sh " QUILLON_SOURCE_DIR "/examples/powercfg.sh performance' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  // Closed before the assertion on read, so that a script without output does not leave the pipe
  // open. The result is 0 only if the command itself exited with 0.
  EXPECT_EQ(::pclose(pipe), 0);
  ASSERT_TRUE(read);
  EXPECT_STREQ(line, "powercfg: mode performance for com.example.game (pid 4711)\n");
}

}  // namespace
}  // namespace quillon::test_support
