// The JSONTestSuite parsing corpus, read through the descriptor's path for
// unknown keys: each document becomes the value of a key the descriptor
// does not know.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/io.h"
#include "profile/power_config.h"

namespace quillon {
namespace {

const std::string kCorpus = std::string(QUILLON_SHARED_DIR) + "/conformance/JSONTestSuite/test_parsing";

std::vector<std::string> corpus_names() {
  std::vector<std::string> names;
  DIR* dir = opendir(kCorpus.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 5 && name.ends_with(".json")) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Only the descriptor's own closing brace follows the document. A document
// that leaves a bracket open takes that brace and leaves the descriptor
// unclosed; anything after a complete value lands where only `,` or `}` may
// stand. Either way a document that is not one JSON value fails, and one
// that is (with any white space around it) passes.
std::string wrap(std::string_view document) {
  return R"({"entry":"x","skip":)" + std::string(document) + "}";
}

// Through the file, so the UTF-8 check comes first as it does for the real descriptor.
bool accepted(const std::string& dir, const std::string& wrapped) {
  const std::string path = dir + "/powercfg.json";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(write_all(fd, wrapped).has_value());
  close(fd);
  auto config = read_power_config(path.c_str());
  unlink(path.c_str());
  return config.has_value() && config->entry == "x";
}

TEST(JsonTestSuite, AcceptsYRejectsNSurvivesI) {
  const std::vector<std::string> names = corpus_names();
  if (names.empty()) GTEST_SKIP() << "JSONTestSuite corpus not found at " << kCorpus;
  std::string dir = testing::TempDir() + "json_suite_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);

  size_t y_total = 0, y_ok = 0, n_total = 0, n_ok = 0, i_total = 0, i_accepted = 0;
  std::vector<std::string> failures;
  for (const std::string& name : names) {
    auto document = read_file((kCorpus + '/').append(name).c_str());
    ASSERT_TRUE(document.has_value()) << name << ": " << document.error().description;
    const bool ok = accepted(dir, wrap(document->view()));
    switch (name[0]) {
      case 'y':
        ++y_total;
        if (ok)
          ++y_ok;
        else
          failures.push_back(name + " rejected");
        break;
      case 'n':
        ++n_total;
        if (!ok)
          ++n_ok;
        else
          failures.push_back(name + " accepted");
        break;
      case 'i':
        ++i_total;
        if (ok) ++i_accepted;
        break;
      default:
        break;
    }
  }
  rmdir(dir.c_str());

  std::cout << "JSONTestSuite: y_ accepted " << y_ok << "/" << y_total << ", n_ rejected " << n_ok << "/"
            << n_total << ", i_ run without crash " << i_total << " (" << i_accepted << " accepted)\n";
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  EXPECT_EQ(y_total, 95u);
  EXPECT_EQ(n_total, 188u);
  EXPECT_EQ(i_total, 35u);
}

}  // namespace
}  // namespace quillon
