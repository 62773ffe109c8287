/*
 * Checks the descriptor reader at two levels: parse_power_config on text held in memory, and
 * read_power_config on real files. The text rows come from the shared descriptor_rows tables, so a
 * row added there becomes a test here; a rejected row must give its exact description, an accepted
 * one its two flags and its entry. Two further tests feed very deep nesting, closed and unclosed.
 * The file tests write into a fresh directory that the fixture makes before each test and clears
 * after it.
 */
#include "profile/power_config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "profile/descriptor_rows.h"

namespace quillon {
namespace {

// Names each generated test after its row.
struct RowName {
  // A template because rejected and accepted rows are different types that share only the name
  // field used here. The name becomes part of the googletest name, so within one table it must be
  // unique and hold only letters, digits and underscores.
  template <class Row>
  std::string operator()(const testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

using descriptor_rows::Rejected;


// One fixture serves all four rejected tables. The prefix given at each instantiation (FixedTable,
// Shape and so on) keeps equal row names from different tables apart.
class RejectedDescriptor : public testing::TestWithParam<Rejected> {};

TEST_P(RejectedDescriptor, GivesExactDescription) {
  const Rejected& row = GetParam();
  auto config = parse_power_config(row.text);
  // Has to be fatal: the next check reads error(), which only a failed parse has.
  ASSERT_FALSE(config.has_value()) << row.name << ": accepted";
  EXPECT_EQ(config.error().description, row.description) << row.name;
}

// The fixed table every implementation of the descriptor must reproduce.
INSTANTIATE_TEST_SUITE_P(FixedTable, RejectedDescriptor,
                         testing::ValuesIn(descriptor_rows::rejected_fixed_table()), RowName());

// Shape errors beyond the fixed table, with the position each one is raised at.
INSTANTIATE_TEST_SUITE_P(Shape, RejectedDescriptor, testing::ValuesIn(descriptor_rows::rejected_shape()),
                         RowName());

// How numbers found in the wrong place are read and shown.
INSTANTIATE_TEST_SUITE_P(Numbers, RejectedDescriptor, testing::ValuesIn(descriptor_rows::rejected_numbers()),
                         RowName());

// One row for every syntax message the reader has, plus the places where
// line and column are easy to get wrong.
INSTANTIATE_TEST_SUITE_P(Syntax, RejectedDescriptor, testing::ValuesIn(descriptor_rows::rejected_syntax()),
                         RowName());

using descriptor_rows::Accepted;


class AcceptedDescriptor : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedDescriptor, MapsOntoPowerConfig) {
  const Accepted& row = GetParam();
  auto config = parse_power_config(row.text);
  // The message part runs only when the check fails, so error() is not touched on a parsed config.
  ASSERT_TRUE(config.has_value()) << row.name << ": " << config.error().description;
  EXPECT_EQ(config->features.strict, row.strict) << row.name;
  EXPECT_EQ(config->features.pedestal, row.pedestal) << row.name;
  EXPECT_EQ(config->entry, row.entry) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Descriptors, AcceptedDescriptor,
                         testing::ValuesIn(descriptor_rows::accepted_descriptors()), RowName());

// The unknown key "deep" holds a value nested a million levels deep. A reader that called itself
// for each level would run out of stack here instead of failing a check.
TEST(PowerConfigDepth, SkipsAnyDepthWithoutRecursion) {
  constexpr size_t kDepth = 1'000'000;
  std::string text = R"({"entry":"x","deep":)";
  // Even levels open a list and odd levels an object with the key "k", so both kinds of bracket
  // have to be remembered on the way back.
  for (size_t i = 0; i < kDepth; ++i) text += i % 2 ? "{\"k\":" : "[";
  text += "0";
  // Closes in the reverse order of opening. The test comes before the decrement, so the body sees
  // 999,999 down to 0 and the unsigned counter never wraps inside it; level 999,999 is odd and
  // closes with a brace first.
  for (size_t i = kDepth; i-- > 0;) text += i % 2 ? "}" : "]";
  text += "}";
  auto config = parse_power_config(text);
  ASSERT_TRUE(config.has_value()) << config.error().description;
  EXPECT_EQ(config->entry, "x");
}

TEST(PowerConfigDepth, RejectsUnclosedBracketsCleanly) {
  const std::string brackets(100'000, '[');
  auto skipped = parse_power_config(R"({"skip":)" + brackets);
  ASSERT_FALSE(skipped.has_value());
  // The column is the length of the whole text: 8 bytes of {"skip": plus 100,000 brackets gives
  // 100,008.
  EXPECT_EQ(skipped.error().description, "EOF while parsing a list at line 1 column 100008");
  auto top = parse_power_config(brackets);
  ASSERT_FALSE(top.has_value());
  // The same brackets as the top value are refused at column 2 instead of at the end of the text,
  // since a list there is an error of type and is not skipped.
  EXPECT_EQ(top.error().description, "invalid type: sequence, expected a boolean at line 1 column 2");
}

class PowerConfigFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "power_config_XXXXXX";
    // mkdtemp replaces the six X in place, so it needs the writable buffer, and dir_ may be set
    // only afterwards. A fatal failure in SetUp keeps the test body from running.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // rmdir removes only an empty directory, so the contents go first. Results are ignored because a
  // test may have made just one of the two entries; a test that creates another name has to add it
  // here.
  void TearDown() override {
    unlink(path("powercfg.json").c_str());
    rmdir(path("sub").c_str());
    rmdir(dir_.c_str());
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  // A failed ASSERT leaves only this helper: the test is marked as failed but its body goes on.
  void write(const std::string& bytes) const {
    const int fd = open(path("powercfg.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // The leading :: picks the system call; a plain write would name this member function.
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  std::string dir_;
};

TEST_F(PowerConfigFile, ReadsAndMapsTheFile) {
  write(
      "{\n  \"features\": {\"strict\": false, \"pedestal\": true},\n  \"entry\": \"/data/powercfg.sh\"\n}\n");
  auto config = read_power_config(path("powercfg.json").c_str());
  ASSERT_TRUE(config.has_value()) << config.error().description;
  EXPECT_FALSE(config->features.strict);
  EXPECT_TRUE(config->features.pedestal);
  EXPECT_EQ(config->entry, "/data/powercfg.sh");
}

TEST_F(PowerConfigFile, ReportsReadFailures) {
  ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::string file;
    std::string description;
  };
  // The numbers are Linux errno values, ENOENT and EISDIR. Linux lets a directory be opened for
  // reading and fails the read itself, so the second row covers an error that comes after a
  // successful open.
  const Case cases[] = {
      {"missing", path("absent.json"), "No such file or directory (os error 2)"},
      {"directory", path("sub"), "Is a directory (os error 21)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = read_power_config(c.file.c_str());
    ASSERT_FALSE(config.has_value());
    EXPECT_EQ(config.error().description, c.description);
  }
}

// The byte 0xFF cannot occur in UTF-8. The expected text has no line and column, unlike the
// messages of the parser.
TEST_F(PowerConfigFile, RefusesInvalidUtf8BeforeParsing) {
  // Would be a syntax error if it reached the reader.
  write("\xFF{\"entry\":\"x\"}");
  auto config = read_power_config(path("powercfg.json").c_str());
  ASSERT_FALSE(config.has_value());
  EXPECT_EQ(config.error().description, "stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace quillon
