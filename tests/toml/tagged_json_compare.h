// Reads tagged JSON and compares two value trees the way toml-test does:
// integers as 64-bit integers, floats as doubles (nan equals nan),
// date-times by the moment parts they denote, strings byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test_support {

struct Json {
  enum class Kind : uint8_t { object, array, string, other } kind = Kind::other;
  std::string text;               // string contents, or the literal of a number/true/false/null
  std::vector<std::string> keys;  // of an object, beside its values
  std::vector<Json> values;
  std::vector<Json> items;
};

// nullopt when text is not JSON.
std::optional<Json> parse_json(std::string_view text);

// Empty when equal, else where and how they differ.
std::string compare_tagged(const Json& expected, const Json& actual, const std::string& where = "");

}  // namespace quillon::test_support
