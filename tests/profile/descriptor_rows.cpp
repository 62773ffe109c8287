/*
 * Holds the test data for reading a JSON descriptor: inputs that must be refused, each with its
 * exact message and position, and inputs that must be accepted, with the values they yield. The
 * refused rows are split into a fixed table, shape errors, numbers and syntax, and all_rejected
 * joins them in that order. Each table is a function-local static, built on first use and handed
 * out by const reference, so callers share one copy that lasts until the program ends.
 */
#include "profile/descriptor_rows.h"

namespace quillon::descriptor_rows {

// The fixed table every implementation of the descriptor must reproduce.
const std::vector<Rejected>& rejected_fixed_table() {
  // A column is the number of bytes read on the current line when the error is raised, so it
  // usually names the last byte read. In {"entry":"x"} x the object ends at column 13, the space
  // is 14 and the stray x is 15. A wrong scalar is read whole before it is refused: null in
  // {"entry":null} fills columns 10 to 13 and is reported at 13. A bad literal stops at the first
  // byte that differs, which for tru} is the brace at 13.
  static const std::vector<Rejected> rows = {
      Rejected{"empty", "", "EOF while parsing a value at line 1 column 0"},
      Rejected{"open_brace", "{", "EOF while parsing an object at line 1 column 1"},
      Rejected{"empty_object", "{}", "missing field `entry` at line 1 column 2"},
      Rejected{"second_value", R"({"entry":"x"} x)", "trailing characters at line 1 column 15"},
      Rejected{"trailing_comma", R"({"entry":"x",})", "trailing comma at line 1 column 14"},
      Rejected{"no_colon", R"({"entry" "x"})", "expected `:` at line 1 column 10"},
      Rejected{"no_comma", R"({"entry":"x" "y"})", "expected `,` or `}` at line 1 column 14"},
      Rejected{"number_key", "{1:2}", "key must be a string at line 1 column 2"},
      Rejected{"bad_literal", R"({"entry":tru})", "expected ident at line 1 column 13"},
      Rejected{"entry_integer", R"({"entry":1})",
               "invalid type: integer `1`, expected a string at line 1 column 10"},
      Rejected{"entry_null", R"({"entry":null})",
               "invalid type: null, expected a string at line 1 column 13"},
      Rejected{"features_null", R"({"features":null,"entry":"x"})",
               "invalid type: null, expected struct Features at line 1 column 16"},
      Rejected{"features_empty", R"({"features":{},"entry":"x"})",
               "missing field `strict` at line 1 column 14"},
      Rejected{"entry_twice", R"({"entry":"a","entry":"a"})", "duplicate field `entry` at line 1 column 20"},
      Rejected{"empty_array", "[]",
               "invalid length 1, expected struct PowerConfig with 2 elements at line 1 column 2"},
      Rejected{"array_of_entry", R"(["x"])",
               "invalid type: string \"x\", expected struct Features at line 1 column 4"},
      Rejected{"features_one_switch", R"({"features":[true],"entry":"x"})",
               "invalid length 1, expected struct Features with 2 elements at line 1 column 18"},
      Rejected{"array_third_element", R"([[true,false],"x",3])", "trailing characters at line 1 column 19"},
      Rejected{"switch_integer", R"({"features":{"strict":1,"pedestal":true},"entry":"x"})",
               "invalid type: integer `1`, expected a boolean at line 1 column 23"},
      Rejected{"second_line", "{\n  \"entry\": 1\n}",
               "invalid type: integer `1`, expected a string at line 2 column 12"}};
  // In the array form the elements stand for features and then entry. An empty array is reported
  // as length 1, not 0, because features may be left out while entry, the element at index 1, may
  // not. For the same reason ["x"] is not taken as an entry: the string lands in the place of
  // features and fails there on its type, at its closing quote in column 4.
  return rows;
}

// Shape errors beyond the fixed table, with the position each one is raised at.
const std::vector<Rejected>& rejected_shape() {
  // Arrays and objects in the wrong place are reported before their opening bracket is read:
  // {"entry":[]} gives column 9, the colon, although the bracket is at 10. A missing field is
  // raised at the brace closing its own object, so a features object without strict fails there
  // and the outer entry is never reached. A repeated key is refused before its value is looked at,
  // which is why entry_twice_different reports the duplicate and not the integer 1.
  static const std::vector<Rejected> rows = {
      Rejected{"only_strict", R"({"features":{"strict":true},"entry":"x"})",
               "missing field `pedestal` at line 1 column 27"},
      Rejected{"strict_reported_first", R"({"features":{"x":0},"entry":"x"})",
               "missing field `strict` at line 1 column 19"},
      Rejected{"entry_case", R"({"Entry":"x"})", "missing field `entry` at line 1 column 13"},
      Rejected{"entry_twice_different", R"({"entry":"a","entry":1})",
               "duplicate field `entry` at line 1 column 20"},
      Rejected{"features_twice", R"({"features":[true,false],"features":null})",
               "duplicate field `features` at line 1 column 35"},
      Rejected{"strict_twice", R"({"features":{"strict":true,"strict":true,"pedestal":false},"entry":"x"})",
               "duplicate field `strict` at line 1 column 35"},
      Rejected{"pedestal_twice", R"({"features":{"pedestal":true,"pedestal":true}})",
               "duplicate field `pedestal` at line 1 column 39"},
      // The reader looks for the end of the object before it reports, so
      // white space after the repeated key, or a brace right after it, is read.
      Rejected{"entry_twice_space", R"({"entry":"a","entry" :"a"})",
               "duplicate field `entry` at line 1 column 21"},
      Rejected{"entry_twice_then_brace", R"({"entry":"a","entry"})",
               "duplicate field `entry` at line 1 column 21"},
      Rejected{"switch_string", R"({"features":{"strict":"yes","pedestal":true},"entry":"x"})",
               "invalid type: string \"yes\", expected a boolean at line 1 column 27"},
      Rejected{"switch_null_array", R"({"features":[null,true],"entry":"x"})",
               "invalid type: null, expected a boolean at line 1 column 17"},
      Rejected{"features_string", R"({"entry":"x","features":"on"})",
               "invalid type: string \"on\", expected struct Features at line 1 column 28"},
      Rejected{"features_false", R"({"features":false})",
               "invalid type: boolean `false`, expected struct Features at line 1 column 17"},
      Rejected{"entry_array", R"({"entry":[]})",
               "invalid type: sequence, expected a string at line 1 column 9"},
      Rejected{"entry_object", R"({"entry":{}})", "invalid type: map, expected a string at line 1 column 9"},
      Rejected{"entry_true", R"({"entry":true})",
               "invalid type: boolean `true`, expected a string at line 1 column 13"},
      Rejected{"escaped_description", R"({"features":"a\"b\\\n\u0001\u00e9","entry":"x"})",
               "invalid type: string \"a\\\"b\\\\\\n\\u{1}\xC3\xA9\", expected struct Features at line 1 "
               "column 34"},
      Rejected{"features_empty_array", R"({"features":[],"entry":"x"})",
               "invalid length 0, expected struct Features with 2 elements at line 1 column 14"},
      Rejected{"features_third", R"({"features":[true,false,true],"entry":"x"})",
               "trailing characters at line 1 column 25"},
      Rejected{"features_trailing_comma", R"({"features":[true,false,],"entry":"x"})",
               "trailing comma at line 1 column 25"},
      Rejected{"array_trailing_comma", R"([[true,false],"x",])", "trailing comma at line 1 column 19"},
      Rejected{"array_of_features", R"([{"strict":true,"pedestal":true}])",
               "invalid length 1, expected struct PowerConfig with 2 elements at line 1 column 33"},
      Rejected{"array_entry_number", R"([[true,true],7])",
               "invalid type: integer `7`, expected a string at line 1 column 14"},
      Rejected{"top_string", R"("x")",
               "invalid type: string \"x\", expected struct PowerConfig at line 1 column 3"},
      Rejected{"top_null", "null", "invalid type: null, expected struct PowerConfig at line 1 column 4"},
      Rejected{"top_negative", " -12",
               "invalid type: integer `-12`, expected struct PowerConfig at line 1 column 4"},
      Rejected{"top_value_then_more", "1 2",
               "invalid type: integer `1`, expected struct PowerConfig at line 1 column 1"},
      Rejected{"byte_order_mark", "\xEF\xBB\xBF{\"entry\":\"x\"}", "expected value at line 1 column 1"}};
  return rows;
}

// How numbers found in the wrong place are read and shown.
const std::vector<Rejected>& rejected_numbers() {
  // Integers keep their exact digits as long as they fit 64 bits, unsigned when positive and
  // signed when negative. One step further they become floating point: 18446744073709551616 is
  // shown as 18446744073709552000.0, the shortest digits that identify the rounded double. Minus
  // zero is floating point too, since an integer cannot carry its sign. Floating point is shown
  // without an exponent and with a fraction, so 1E2 becomes 100.0. Too small a value becomes a
  // signed zero, whereas too large a one is an error.
  static const std::vector<Rejected> rows = {
      Rejected{"float", R"({"entry":1.5})",
               "invalid type: floating point `1.5`, expected a string at line 1 column 12"},
      Rejected{"float_integral", R"({"entry":1E2})",
               "invalid type: floating point `100.0`, expected a string at line 1 column 12"},
      Rejected{"negative_zero", R"({"entry":-0})",
               "invalid type: floating point `-0.0`, expected a string at line 1 column 11"},
      Rejected{"small", R"({"entry":1e-7})",
               "invalid type: floating point `0.0000001`, expected a string at line 1 column 13"},
      Rejected{"underflow", R"({"entry":-1e-400})",
               "invalid type: floating point `-0.0`, expected a string at line 1 column 16"},
      Rejected{"u64_max", R"({"entry":18446744073709551615})",
               "invalid type: integer `18446744073709551615`, expected a string at line 1 column 29"},
      Rejected{
          "beyond_u64", R"({"entry":18446744073709551616})",
          "invalid type: floating point `18446744073709552000.0`, expected a string at line 1 column 29"},
      Rejected{"i64_min", R"({"entry":-9223372036854775808})",
               "invalid type: integer `-9223372036854775808`, expected a string at line 1 column 29"},
      Rejected{
          "beyond_i64", R"({"entry":-9223372036854775809})",
          "invalid type: floating point `-9223372036854776000.0`, expected a string at line 1 column 29"},
      Rejected{"huge", R"({"entry":1e300})",
               "invalid type: floating point `1" + std::string(300, '0') +
                   ".0`, expected a string at line 1 column 14"},
      Rejected{"overflow", R"({"entry":1e400})", "number out of range at line 1 column 14"},
      Rejected{"overflow_digits", R"({"entry":)" + std::string(400, '9') + "}",
               "number out of range at line 1 column 409"},
      // An exponent past 32 bits is given up at the digit that overflows it.
      Rejected{"exponent_overflow", R"({"entry":-1e99999999999})", "number out of range at line 1 column 22"},
      Rejected{"zero_huge_exponent", R"({"entry":0.0e99999999999})",
               "invalid type: floating point `0.0`, expected a string at line 1 column 24"},
      Rejected{"leading_zero", R"({"entry":01})", "invalid number at line 1 column 11"},
      Rejected{"no_fraction_digit", R"({"entry":1.})", "invalid number at line 1 column 12"},
      Rejected{"no_fraction_at_end", R"({"entry":1.)", "EOF while parsing a value at line 1 column 11"},
      Rejected{"no_exponent_digit", R"({"entry":1e+})", "invalid number at line 1 column 13"},
      Rejected{"no_exponent_at_end", R"({"entry":1e)", "EOF while parsing a value at line 1 column 11"},
      Rejected{"lone_minus", R"({"entry":-})", "invalid number at line 1 column 11"},
      Rejected{"lone_minus_at_end", R"({"entry":-)", "EOF while parsing a value at line 1 column 10"},
      Rejected{"plus", R"({"entry":+1})", "expected value at line 1 column 10"},
      // A skipped number is checked by its grammar alone.
      Rejected{"skipped_lone_minus", R"({"entry":"x","n":-})", "invalid number at line 1 column 19"},
      Rejected{"skipped_lone_minus_at_end", R"({"entry":"x","n":-)", "invalid number at line 1 column 18"},
      Rejected{"skipped_leading_zero", R"({"entry":"x","n":[00]})", "invalid number at line 1 column 20"},
      Rejected{"skipped_no_fraction", R"({"entry":"x","n":1.e5})", "invalid number at line 1 column 20"},
      Rejected{"skipped_no_exponent", R"({"entry":"x","n":1e-})", "invalid number at line 1 column 21"}};
  // In -1e99999999999 the exponent digits start at column 13. Nine nines still fit a signed 32-bit
  // integer and the tenth does not, hence column 22. With a zero significand the exponent cannot
  // matter, so 0.0e99999999999 is read to its last digit at column 24 and yields 0.0. Input that
  // ends inside a number depends on who reads it: a lone minus at the end is an unexpected end for
  // entry, but an invalid number under an unknown key.
  return rows;
}

// One row for every syntax message the reader has, plus the places where
// line and column are easy to get wrong.
const std::vector<Rejected>& rejected_syntax() {
  // Values under unknown keys are skipped by a separate path with its own messages, hence the
  // paired rows. A comma before a closing bracket is a trailing comma in a known object or array,
  // but "key must be a string" in a skipped object and "expected value" in a skipped list.
  // Likewise, input ending inside a list is described as a list for [ but as a value after the
  // comma of a skipped [1, text.
  static const std::vector<Rejected> rows = {
      Rejected{"eof_list", "[", "EOF while parsing a list at line 1 column 1"},
      Rejected{"eof_list_skipped", R"({"entry":"x","k":[1,)",
               "EOF while parsing a value at line 1 column 20"},
      Rejected{"eof_object_after_value", R"({"entry":"x")",
               "EOF while parsing an object at line 1 column 12"},
      Rejected{"eof_object_before_colon", R"({"entry")", "EOF while parsing an object at line 1 column 8"},
      Rejected{"eof_after_comma", R"({"entry":"x",)", "EOF while parsing a value at line 1 column 13"},
      Rejected{"eof_value", R"({"entry":)", "EOF while parsing a value at line 1 column 9"},
      Rejected{"eof_literal", R"({"entry":tr)", "EOF while parsing a value at line 1 column 11"},
      Rejected{"eof_string", R"({"entry":"abc)", "EOF while parsing a string at line 1 column 13"},
      Rejected{"eof_escape", R"({"entry":"abc\)", "EOF while parsing a string at line 1 column 14"},
      Rejected{"eof_hex", R"({"entry":"\u12)", "EOF while parsing a string at line 1 column 14"},
      Rejected{"eof_surrogate_pair", R"({"entry":"\ud800)", "EOF while parsing a string at line 1 column 16"},
      Rejected{"expected_list_comma", R"([[true,false] "x"])", "expected `,` or `]` at line 1 column 15"},
      Rejected{"expected_list_comma_skipped", R"({"entry":"x","k":[1 2]})",
               "expected `,` or `]` at line 1 column 21"},
      Rejected{"expected_object_comma_skipped", R"({"entry":"x","k":{"a":1]})",
               "expected `,` or `}` at line 1 column 24"},
      Rejected{"expected_colon_skipped", R"({"entry":"x","k":{"a" 1}})", "expected `:` at line 1 column 23"},
      Rejected{"key_not_string_skipped", R"({"entry":"x","k":{"a":1,2:3}})",
               "key must be a string at line 1 column 25"},
      Rejected{"expected_ident_skipped", R"({"entry":"x","k":nul})", "expected ident at line 1 column 21"},
      Rejected{"expected_value", R"({"entry":x})", "expected value at line 1 column 10"},
      Rejected{"expected_value_skipped", R"({"entry":"x","k":[1,]})", "expected value at line 1 column 21"},
      Rejected{"invalid_escape", R"({"entry":"\x"})", "invalid escape at line 1 column 12"},
      Rejected{"invalid_hex", R"({"entry":"\u12g4"})", "invalid escape at line 1 column 15"},
      Rejected{"invalid_hex_skipped", R"({"entry":"x","k":"\u12g4"})", "invalid escape at line 1 column 23"},
      Rejected{"invalid_utf8", "{\"entry\":\"\xFF\"}", "invalid unicode code point at line 1 column 12"},
      Rejected{"invalid_utf8_skipped", "{\"entry\":\"x\",\"k\":\"\xC3(\"}",
               "invalid unicode code point at line 1 column 21"},
      Rejected{"control_character", "{\"entry\":\"a\tb\"}",
               "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 12"},
      Rejected{"control_character_skipped", std::string("{\"entry\":\"x\",\"k\":\"\0\"}", 21),
               "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 19"},
      Rejected{"raw_line_feed_in_string", "{\"entry\":\"a\nb\"}",
               "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      Rejected{"lone_trailing_surrogate", R"({"entry":"\udc00"})",
               "lone leading surrogate in hex escape at line 1 column 16"},
      Rejected{"leading_then_letter", R"({"entry":"\ud800\u0041"})",
               "lone leading surrogate in hex escape at line 1 column 22"},
      Rejected{"leading_then_leading", R"({"entry":"\ud800\ud800"})",
               "lone leading surrogate in hex escape at line 1 column 22"},
      Rejected{"leading_then_text", R"({"entry":"\ud800x"})",
               "unexpected end of hex escape at line 1 column 17"},
      Rejected{"leading_then_other_escape", R"({"entry":"\ud800\n"})",
               "unexpected end of hex escape at line 1 column 18"},
      Rejected{"trailing_comma_skipped_object", R"({"entry":"x","k":{"a":1,}})",
               "key must be a string at line 1 column 25"},
      Rejected{"trailing_garbage_after_skipped", R"({"entry":"x","k":[1]]})",
               "expected `,` or `}` at line 1 column 21"},
      Rejected{"columns_count_bytes", "{\"entry\":\"\xC3\xA9\",1}",
               "key must be a string at line 1 column 15"},
      Rejected{"crlf_lines", "{\r\n\"entry\":1\r\n}",
               "invalid type: integer `1`, expected a string at line 2 column 9"},
      Rejected{"eof_after_line_feed", "{\"entry\":\"x\"\n", "EOF while parsing an object at line 2 column 0"},
      Rejected{"only_white_space", " \n\t\n", "EOF while parsing a value at line 3 column 0"},
      Rejected{"trailing_on_next_line", "{\"entry\":\"x\"}\n x", "trailing characters at line 2 column 2"},
      Rejected{"colon_on_next_line", "{\"entry\" \n}", "expected `:` at line 2 column 1"}};
  return rows;
}

// Each row gives the input, then the expected strict, pedestal and entry. Without features, strict
// is true and pedestal false. These defaults cover a missing features as a whole, not one switch
// missing from it. Array and object forms may be mixed at either level, with strict before
// pedestal in an array. An entry may be empty or contain arguments, as its text is kept and not
// examined.
const std::vector<Accepted>& accepted_descriptors() {
  static const std::vector<Accepted> rows = {
      Accepted{"entry_only_defaults", R"({"entry":"/data/powercfg.sh"})", true, false, "/data/powercfg.sh"},
      Accepted{"features_given", R"({"features":{"strict":false,"pedestal":true},"entry":"x"})", false, true,
               "x"},
      Accepted{"keys_reordered", R"({"entry":"x","features":{"pedestal":true,"strict":false}})", false, true,
               "x"},
      Accepted{"empty_entry", R"({"entry":""})", true, false, ""},
      Accepted{"entry_with_arguments", R"({"entry":"sh /data/p.sh --quiet"})", true, false,
               "sh /data/p.sh --quiet"},
      Accepted{"array_form", R"([{"strict":false,"pedestal":false},"x"])", false, false, "x"},
      Accepted{"array_form_switch_array", R"([[true,true],"x"])", true, true, "x"},
      Accepted{"features_array_in_object", R"({"features":[false,true],"entry":"x"})", false, true, "x"},
      Accepted{"unknown_keys_everywhere",
               R"({"v":1,"v":[{"a":{}},-0.5e-3],"features":{"n":null,"strict":true,"n":[1,2.5E+3,"s"],)"
               R"("pedestal":true,"deep":{"a":[[{"b":[]}]]}},"entry":"x","z":{"features":{},"entry":0}})",
               true, true, "x"},
      Accepted{"skipped_lone_surrogate", R"({"entry":"x","k":"\ud800"})", true, false, "x"},
      Accepted{"white_space_around", " \t\r\n{ \"entry\" :\n\"x\" , \"features\" : [ false , true ] }\r\n\n",
               false, true, "x"},
      Accepted{"escapes_decoded", R"({"entry":"a\"b\\c\/d\b\f\n\r\t\u00e9\u20AC\ud83d\ude00"})", true, false,
               "a\"b\\c/d\b\f\n\r\t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      Accepted{"escaped_key", R"({"\u0065ntry":"x"})", true, false, "x"},
      Accepted{"utf8_kept", "{\"entry\":\"/data/\xE7\x94\xB5.sh\"}", true, false, "/data/\xE7\x94\xB5.sh"}};
  return rows;
}

// Returns a new vector of copies, so a caller may change or reorder it without touching the shared
// tables.
std::vector<Rejected> all_rejected() {
  std::vector<Rejected> rows;
  // Taking begin and end from two separate calls is valid only because each call returns a
  // reference to the same static vector. If these functions returned by value, the iterators would
  // belong to two different temporaries.
  rows.insert(rows.end(), rejected_fixed_table().begin(), rejected_fixed_table().end());
  rows.insert(rows.end(), rejected_shape().begin(), rejected_shape().end());
  rows.insert(rows.end(), rejected_numbers().begin(), rejected_numbers().end());
  rows.insert(rows.end(), rejected_syntax().begin(), rejected_syntax().end());
  return rows;
}

}  // namespace quillon::descriptor_rows
