/*
 * Builds descriptor JSON and config.toml text by string concatenation, with one quoting helper for
 * each format, so that tests state just the values they vary.
 */
#include "harness/defaults.h"

namespace quillon::e2e {
namespace {

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // The backslash goes in front, so a"b becomes "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string toml_list(const std::vector<std::string>& names) {
  // Names go into TOML literal strings, which know no escapes, so a backslash stays as it is; an
  // empty vector gives list = [].
  std::string out = "list = [";
  for (size_t i = 0; i < names.size(); ++i) out += (i == 0 ? "'" : ", '") + names[i] + "'";
  return out + "]\n";
}

}  // namespace

std::string descriptor() { return descriptor_with_entry(kEntry); }

std::string descriptor(bool strict, bool pedestal) {
  return std::string("{\n  \"features\": {\"strict\": ") + (strict ? "true" : "false") +
         ", \"pedestal\": " + (pedestal ? "true" : "false") + "},\n  \"entry\": " + json_string(kEntry) +
         "\n}\n";
}

std::string descriptor_with_entry(const std::string& entry) {
  return "{\"entry\": " + json_string(entry) + "}\n";
}

std::string ConfigText::str() const {
  return "[global]\nonscreen_mode = \"" + onscreen + "\"\noffscreen_mode = \"" + offscreen +
         "\"\n\n[powersave]\n" + toml_list(powersave) + "\n[balance]\n" + toml_list(balance) +
         "\n[performance]\n" + toml_list(performance) + "\n[fast]\n" + toml_list(fast);
}

}  // namespace quillon::e2e
