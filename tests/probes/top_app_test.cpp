/*
 * Checks how extract_top_app finds the foreground package and pid in window manager text. A table
 * of small outputs covers field cutting, number limits and ill-formed bytes, and every row is run
 * twice, on the raw bytes and on their decoded form, which must agree. A second test moves the two
 * marker lines through long outputs to exercise the search from the end.
 */
#include "probes/top_app.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace quillon {
namespace {

// One row: expected holds the package, then the pid, and nullopt means that no answer at all may
// come back, even if one of the two could be read.
struct Case {
  const char* name;
  std::string output;
  std::optional<std::pair<std::string, int32_t>> expected;
};

// Puts the argument in the fourth white-space field, where the pid is read: session("4321:u0a55")
// gives the fields a, b, Session{abc, 4321:u0a55 and x}, and the pid is what stands before the
// colon.
std::string session(std::string_view fourth) {
  return "    a b Session{abc " + std::string(fourth) + " x}\n";
}

TEST(ExtractTopApp, CutsTheFieldsAsTheWindowManagerPrintsThem) {
  const std::string package = "    mFocus app package=com.example.game x\n";
  // The package is the piece after the first equals sign of the third field, up to a second one,
  // so package=com.x=y gives com.x. Without a colon the whole fourth field must be a number: 77
  // passes and 77} fails. In the row with a lone 0x85, splitting there would make d the fourth
  // field and lose the pid 4.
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
      // The tool's bytes as they came: only the package is decoded.
      {"ill-formed package is decoded",
       session("5:x") + "a b package=com.\xFFx\n",
       {{"com.\xEF\xBF\xBDx", 5}}},
      {"package cut short in a sequence", session("5:x") + "a b package=p\xE2\x80\n", {{"p\xEF\xBF\xBD", 5}}},
      {"ill-formed pid fails", session("7\xFF:x") + package, std::nullopt},
      {"a lone 0x85 is not the white space U+0085",
       "a\x85"
       "b c d 4:x Session{\n" +
           package,
       {{"com.example.game", 4}}},
      {"a cut-short lead before a no-break space",
       "a\xE2\xC2\xA0"
       "b c 6:x Session{\n" +
           package,
       {{"com.example.game", 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string decoded_package;
    const auto app = extract_top_app(c.output, decoded_package);
    // EXPECT lets the remaining rows run after a mismatch, so the guard below is needed before
    // either optional is dereferenced.
    EXPECT_EQ(app.has_value(), c.expected.has_value());
    if (app && c.expected) {
      EXPECT_EQ(app->pkg, c.expected->first);
      EXPECT_EQ(app->pid, c.expected->second);
    }
    // The same as from the text run_tool decodes.
    const std::string decoded = decode_utf8_lossy(c.output);
    std::string unused;
    const auto from_decoded = extract_top_app(decoded, unused);
    EXPECT_EQ(from_decoded.has_value(), app.has_value());
    if (app && from_decoded) {
      EXPECT_EQ(from_decoded->pkg, app->pkg);
      EXPECT_EQ(from_decoded->pid, app->pid);
    }
    // Decoded text is already well formed, so the package needs no decoding and the scratch string
    // must stay untouched.
    EXPECT_TRUE(unused.empty());
  }
}

// A long output is searched from its end a block at a time: a marker is
// found whichever block it falls in and when it straddles two of them.
TEST(ExtractTopApp, FindsTheMarkersAnywhereInALongOutput) {
  const std::string lines = "    a b package=com.long x\n" + session("42:x");
  size_t wrong = 0;
  for (const size_t block_end : {1024, 3072, 64512, 130048}) {
    // Moving the tail a byte at a time carries the markers across each boundary. With a tail of
    // 1008, Session{ starts 1028 bytes before the end of the output and stops 1020 before it, so
    // it straddles 1024.
    for (size_t tail = block_end - 40; tail <= block_end + 40; ++tail) {
      for (const bool at_start : {false, true}) {
        // The filler is exactly tail bytes, line feed included, and forms a line of its own
        // without a marker.
        const std::string filler = std::string(tail - 1, 'z') + "\n";
        std::string output = at_start ? lines : filler + lines;
        output += filler;
        std::string decoded_package;
        const auto app = extract_top_app(output, decoded_package);
        if (!app || app->pid != 42 || app->pkg != "com.long") {
          ++wrong;
          ADD_FAILURE() << "markers followed by " << tail << " bytes" << (at_start ? ", at the start" : "");
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace quillon
