// The files a simulated device starts with, and builders for variants.
#pragma once

#include <string>
#include <vector>

namespace quillon::e2e {

// The descriptor's entry: the recording profile script, exec'd by the shell
// so that the recorded process is the very one the daemon started.
inline constexpr const char* kEntry = "exec /e2e/bin/profile";

// {"entry": ...} alone (strict on, pedestal off), or with "features".
std::string descriptor();
std::string descriptor(bool strict, bool pedestal);
std::string descriptor_with_entry(const std::string& entry);

// config.toml with the two defaults and the four lists.
struct ConfigText {
  std::string onscreen = "balance";
  std::string offscreen = "powersave";
  std::vector<std::string> powersave{"app.save"};
  std::vector<std::string> balance{"app.bal"};
  std::vector<std::string> performance{"app.perf", "app.game"};
  std::vector<std::string> fast{"app.fast"};

  [[nodiscard]] std::string str() const;
};

// A file the TOML reader rejects: an unterminated table header.
inline constexpr const char* kBrokenConfig = "[global\nonscreen_mode = \"balance\"\n";

}  // namespace quillon::e2e
