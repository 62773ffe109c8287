/*
 * Table tests for two position rules of the JSON reader: the line and column of a byte offset, and
 * the offset where skip_value stops.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/error.h"
#include "json/number.h"
#include "json/reader.h"

namespace quillon::json {
namespace {

TEST(LineColumn, CountsBytesOfTheLineReached) {
  struct Case {
    std::string document;
    size_t offset;
    size_t line;
    size_t column;
  };
  const Case cases[] = {
      {"", 0, 1, 0},      {"abc", 3, 1, 3},        {"a\nbc", 2, 2, 0},
      {"a\nbc", 4, 2, 2}, {"a\r\n\r\nb", 6, 3, 1}, {"\xC3\xA9\xC3\xA9", 4, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const LineColumn at = line_column(c.document, c.offset);
    EXPECT_EQ(at.line, c.line);
    EXPECT_EQ(at.column, c.column);
  }
}

TEST(SkipValue, StopsRightAfterTheValue) {
  struct Case {
    std::string document;
    size_t end;
  };
  // Leading white space counts towards the end, trailing does not: the nested array starts at byte
  // 1 and its last bracket is byte 16, so 17.
  const Case cases[] = {
      {"1 ", 1},
      {"-0.5e+3,", 7},
      {"\"a\\\"b\" ", 6},
      {"null]", 4},
      {"[] ", 2},
      {"{} ", 2},
      {" [1,[2,{\"a\":[]}]] x", 17},
      {"true}", 4},
      {"{\"a\":{\"b\":1}}", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    Reader reader(c.document);
    ASSERT_TRUE(reader.skip_value().has_value());
    // The next error, if any, is raised where skipping stopped.
    EXPECT_EQ(reader.place(JsonError{"", std::nullopt}).offset, c.end);
  }
}

}  // namespace
}  // namespace quillon::json
