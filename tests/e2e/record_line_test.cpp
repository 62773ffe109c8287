// The record line codec shared by the device's tools and the harness.
#include "harness/record_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "e2e_test.h"

namespace quillon::e2e {
namespace {

struct RoundTrip {
  const char* name;
  Record record;
  std::string line;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of RoundTrip; a
// failing case then prints its name.
void PrintTo(const RoundTrip& row, std::ostream* out) { *out << row.name; }

class RecordRoundTripTest : public testing::TestWithParam<RoundTrip> {};

// The line is compared without a newline but parsed with one added: the writer leaves the
// terminator out and the reader accepts it.
TEST_P(RecordRoundTripTest, WritesTheLineAndReadsTheRecordBack) {
  const RoundTrip& row = GetParam();
  EXPECT_EQ(format_record(row.record), row.line);
  const auto parsed = parse_record(row.line + "\n");
  // Must be fatal, since the next line dereferences the result.
  ASSERT_TRUE(parsed.has_value()) << record_error_name(parsed.error());
  EXPECT_EQ(*parsed, row.record);
}

// Fields are a list of pairs, not a map, so a repeated key and its order reach the codec intact.
Record make(std::string kind, std::vector<std::pair<std::string, std::string>> fields) {
  return Record{.kind = std::move(kind), .fields = std::move(fields)};
}

// In a=b%20 the equals sign becomes %3D and the percent sign %25, while the 20 passes through,
// giving a%3Db%2520. The row with a NUL passes the length 5, because the string would otherwise
// end at that byte.
INSTANTIATE_TEST_SUITE_P(
    RecordLine, RecordRoundTripTest,
    testing::Values(
        RoundTrip{"plain", make("call", {{"tick", "3"}, {"pkg", "com.example.browser"}}),
                  "call tick=3 pkg=com.example.browser"},
        RoundTrip{"kind_alone", make("tick", {}), "tick"},
        RoundTrip{"empty_value", make("tick", {{"pkg", ""}}), "tick pkg="},
        RoundTrip{"repeated_key_keeps_order", make("call", {{"arg", "b"}, {"arg", "a"}}), "call arg=b arg=a"},
        RoundTrip{"space_and_tab", make("call", {{"arg", "sh -c\tx"}}), "call arg=sh%20-c%09x"},
        RoundTrip{"equals_and_percent", make("call", {{"arg", "a=b%20"}}), "call arg=a%3Db%2520"},
        RoundTrip{"newline_and_cr", make("call", {{"arg", "one\r\ntwo\n"}}), "call arg=one%0D%0Atwo%0A"},
        RoundTrip{"non_utf8_nul_and_del", make("call", {{"arg", std::string("\xff\xc3(\0\x7f", 5)}}),
                  "call arg=%FF%C3(%00%7F"},
        RoundTrip{"utf8_is_bytes", make("call", {{"pkg", "caf\xc3\xa9"}}), "call pkg=caf%C3%A9"},
        RoundTrip{"escaped_key", make("call", {{"env.a b", "1"}}), "call env.a%20b=1"}),
    RowName{});

// Kept out of the round-trip table because the reader accepts more than the writer produces, such
// as tabs between fields.
TEST(RecordLine, ReadsTabsAndLowerCaseHex) {
  const auto parsed = parse_record("tick\tn=1\tpkg=a%2fb");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, make("tick", {{"n", "1"}, {"pkg", "a/b"}}));
}

struct Malformed {
  const char* name;
  std::string line;
  RecordError error;
};

void PrintTo(const Malformed& row, std::ostream* out) { *out << row.name; }

class RecordMalformedTest : public testing::TestWithParam<Malformed> {};

TEST_P(RecordMalformedTest, NamesTheFault) {
  const Malformed& row = GetParam();
  const auto parsed = parse_record(row.line);
  // The message is built only when parsing succeeded, so reading the kind there is valid.
  ASSERT_FALSE(parsed.has_value()) << "read as a record of kind " << parsed->kind;
  EXPECT_EQ(record_error_name(parsed.error()), record_error_name(row.error));
}

// Separators are not collapsed. Two spaces in a row, or one at the end, leave an empty word, which
// has no equals sign, hence kFieldWithoutEquals. At the front that empty word stands where the
// kind belongs, so the error is kNoKind.
INSTANTIATE_TEST_SUITE_P(
    RecordLine, RecordMalformedTest,
    testing::Values(Malformed{"empty", "", RecordError::kEmptyLine},
                    Malformed{"just_a_newline", "\n", RecordError::kEmptyLine},
                    Malformed{"field_first", "n=1 tick", RecordError::kNoKind},
                    Malformed{"leading_space", " tick n=1", RecordError::kNoKind},
                    Malformed{"bare_word", "tick n=1 stray", RecordError::kFieldWithoutEquals},
                    Malformed{"double_space", "tick  n=1", RecordError::kFieldWithoutEquals},
                    Malformed{"trailing_space", "tick n=1 ", RecordError::kFieldWithoutEquals},
                    Malformed{"empty_key", "tick =1", RecordError::kEmptyKey},
                    Malformed{"raw_percent", "tick n=50%", RecordError::kBadEscape},
                    Malformed{"one_hex_digit", "tick n=%4", RecordError::kBadEscape},
                    Malformed{"not_hex", "tick n=%G0", RecordError::kBadEscape},
                    Malformed{"bad_escape_in_key", "tick a%Z=1", RecordError::kBadEscape}),
    RowName{});

}  // namespace
}  // namespace quillon::e2e
