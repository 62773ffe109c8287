#include "probes/top_app.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

struct Case {
  const char* name;
  std::string output;
  std::optional<std::pair<std::string, int32_t>> expected;
};

std::string session(std::string_view fourth) {
  return "    a b Session{abc " + std::string(fourth) + " x}\n";
}

TEST(ExtractTopApp, CutsTheFieldsAsTheWindowManagerPrintsThem) {
  const std::string package = "    mFocus app package=com.example.game x\n";
  const Case cases[] = {
      {"typical", session("4321:u0a55") + package, {{"com.example.game", 4321}}},
      {"package line above or below the session line", package + session("12:x"), {{"com.example.game", 12}}},
      {"only the last Session line counts, even when earlier ones parse",
       session("100:a") + session("zz:b") + package, std::nullopt},
      {"last Session line wins", session("zz:b") + session("200:a") + package, {{"com.example.game", 200}}},
      {"digits without colon", session("77") + package, {{"com.example.game", 77}}},
      {"digits and brace without colon", session("77}") + package, std::nullopt},
      {"plus sign", session("+5:x") + package, {{"com.example.game", 5}}},
      {"minus sign", session("-5:x") + package, {{"com.example.game", -5}}},
      {"int32 max", session("2147483647:x") + package, {{"com.example.game", 2147483647}}},
      {"int32 min", session("-2147483648:x") + package, {{"com.example.game", INT32_MIN}}},
      {"beyond int32", session("2147483648:x") + package, std::nullopt},
      {"sign alone", session("-:x") + package, std::nullopt},
      {"empty before colon", session(":x") + package, std::nullopt},
      {"fewer than four fields", "Session{a b\n" + package, std::nullopt},
      {"no Session line", package, std::nullopt},
      {"no package line", session("1:x"), std::nullopt},
      {"third field exactly package=", session("3:x") + "a b package= c\n", {{"", 3}}},
      {"two equals signs", session("3:x") + "a b package=com.x=y\n", {{"com.x", 3}}},
      {"third field without equals sign, package= later", session("3:x") + "a b c package=com.x\n",
       std::nullopt},
      {"third field taken whatever it holds", session("3:x") + "package=no b k=v\n", {{"v", 3}}},
      {"fewer than three fields", session("3:x") + "a package=x\n", std::nullopt},
      {"carriage returns", "a b c 9:x Session{\r\n  x y package=com.crlf\r\n", {{"com.crlf", 9}}},
      {"no final line feed", "a b c 9:x Session{\n  x y package=last", {{"last", 9}}},
      {"tabs and runs of white space", "\ta\t\tb  c   8:x Session{\n x  y\tpackage=t\n", {{"t", 8}}},
      {"no-break space separates fields",
       "a\xC2\xA0"
       "b c 6:x Session{\nx y package=nb\n",
       {{"nb", 6}}},
      {"empty output", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto app = extract_top_app(c.output);
    EXPECT_EQ(app.has_value(), c.expected.has_value());
    if (app && c.expected) {
      EXPECT_EQ(app->pkg, c.expected->first);
      EXPECT_EQ(app->pid, c.expected->second);
    }
  }
}

}  // namespace
}  // namespace quillon
