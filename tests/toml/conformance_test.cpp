// Every TOML 1.0 case of the toml-test corpus: valid ones must decode to
// exactly their .json value tree, invalid ones must be rejected.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/io.h"
#include "tagged_json.h"
#include "tagged_json_compare.h"
#include "toml/format_error.h"
#include "toml/parser.h"

namespace quillon::test_support {
namespace {

// Ends in a slash because case names are appended directly. The directory comes from a macro that
// the build has to define.
const std::string kCorpus = std::string(QUILLON_SHARED_DIR) + "/conformance/toml-test/";

// Gives an empty list when the index cannot be read, which the test below turns into a skip. Only
// .toml lines are kept; the .json partner of a valid case is found from its name.
std::vector<std::string> corpus_cases() {
  std::vector<std::string> cases;
  auto read = read_file((kCorpus + "files-toml-1.0.0").c_str());
  if (!read) return cases;
  const std::string_view list = read->view();
  size_t begin = 0;
  while (begin < list.size()) {
    size_t end = list.find('\n', begin);
    // The last line may lack a line feed. begin then ends one past the size, which the loop
    // condition also takes as the end.
    if (end == std::string_view::npos) end = list.size();
    std::string line(list.substr(begin, end - begin));
    if (line.ends_with(".toml")) cases.push_back(line);
    begin = end + 1;
  }
  return cases;
}

// Empty when the case passes, else why not.
std::string run_valid(const std::string& name) {
  auto text = read_file((kCorpus + name).c_str());
  // Drops the 5 characters of ".toml": valid/a.toml pairs with valid/a.json. corpus_cases lets
  // only names with that ending through, so the subtraction cannot wrap.
  auto expected_text = read_file((kCorpus + name.substr(0, name.size() - 5) + ".json").c_str());
  if (!text || !expected_text) return "cannot read the case";
  auto doc = toml::parse(text->view());
  if (!doc) return "rejected:\n" + toml::format_error(text->view(), doc.error());
  auto expected = parse_json(expected_text->view());
  // The decoded document is written as tagged JSON and parsed again, so both sides are compared as
  // trees and spacing in the corpus file does not matter.
  auto actual = parse_json(to_tagged_json(*doc));
  if (!expected || !actual) return "bad JSON";
  return compare_tagged(*expected, *actual, "root");
}

// Returns an empty string when the case passes, as run_valid does. Any parse error counts as a
// pass; which message it carries is not looked at.
std::string run_invalid(const std::string& name) {
  auto text = read_file((kCorpus + name).c_str());
  if (!text) return "cannot read the case";
  auto doc = toml::parse(text->view());
  return doc ? "accepted" : "";
}

TEST(TomlConformance, EveryTomlOneCase) {
  std::vector<std::string> cases = corpus_cases();
  if (cases.empty()) GTEST_SKIP() << "toml-test corpus not found under " << kCorpus;
  int valid = 0, valid_passed = 0, invalid = 0, invalid_passed = 0;
  for (const std::string& name : cases) {
    // Names outside valid/ are all run as cases that must be rejected.
    bool is_valid = name.starts_with("valid/");
    std::string problem = is_valid ? run_valid(name) : run_invalid(name);
    (is_valid ? valid : invalid) += 1;
    if (problem.empty()) {
      (is_valid ? valid_passed : invalid_passed) += 1;
    } else {
      // Not fatal, so the remaining cases still run and the totals below cover the whole list.
      ADD_FAILURE() << name << ": " << problem;
    }
  }
  // Printed on success too, so the log shows how many cases of each kind were really run.
  std::printf("toml-test valid: %d/%d, invalid: %d/%d\n", valid_passed, valid, invalid_passed, invalid);
  EXPECT_EQ(valid_passed, valid);
  EXPECT_EQ(invalid_passed, invalid);
}

}  // namespace
}  // namespace quillon::test_support
