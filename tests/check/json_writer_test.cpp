/*
 * Checks the JSON output code at two levels: append_json_string turns one text into a quoted
 * literal, and JsonWriter chains calls into nested objects and arrays, which the test compares
 * with the exact finished text.
 */
#include "check/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon::check {
namespace {

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsTheRest) {
  struct Row {
    const char* name;
    std::string text;
    std::string literal;
  };
  // The control row passes its length because the NUL would otherwise end the text. In the last
  // row the stray FF and the cut-off C3 become one U+FFFD each.
  const Row rows[] = {
      {"plain", "com.example.game", R"("com.example.game")"},
      {"empty", "", R"("")"},
      {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")"},
      {"line ends and tab", "1\n2\r3\t4", R"("1\n2\r3\t4")"},
      {"other C0 controls", std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
      {"DEL and slash stay", "\x7f/", "\"\x7f/\""},
      {"UTF-8 stays", "\xC3\xA9\xE2\x80\xAE", "\"\xC3\xA9\xE2\x80\xAE\""},
      {"ill-formed UTF-8 becomes U+FFFD", "a\xFFz\xC3", "\"a\xEF\xBF\xBDz\xEF\xBF\xBD\""},
  };
  for (const Row& row : rows) {
    std::string out;
    append_json_string(out, row.text);
    EXPECT_EQ(out, row.literal) << row.name;
  }
}

// Callers never write a comma, so the writer has to place it, also after an empty {} or [] and
// after a nested container closes.
TEST(JsonWriter, SeparatesMembersAndElementsAtEveryLevel) {
  JsonWriter json;
  json.begin_object().key("ok").boolean(false).key("n").number(-12).key("none").null();
  json.key("list")
      .begin_array()
      .number(1)
      .begin_object()
      .end_object()
      .begin_array()
      .end_array()
      .string("x")
      .end_array();
  json.key("inner")
      .begin_object()
      .key("a")
      .number_or_null(std::nullopt)
      .key("b")
      .number_or_null(7)
      .end_object();
  json.end_object();
  EXPECT_EQ(json.text(), R"({"ok":false,"n":-12,"none":null,"list":[1,{},[],"x"],"inner":{"a":null,"b":7}})");
}

}  // namespace
}  // namespace quillon::check
