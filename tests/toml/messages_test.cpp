// Every message of the TOML reader with its caret, as a user meets it: the
// input and the whole laid-out error. A row for each label and expected
// item the reader produces, each other message form, and the places where
// columns and lines are easy to get wrong (wide characters, CRLF, a
// byte-order mark, line numbers of several digits).
#include <gtest/gtest.h>

#include <string>

#include "toml/format_error.h"
#include "toml/parser.h"

namespace quillon::toml {
namespace {

// One row of the table. A layout is written out in full: the heading with line and column, an
// empty gutter line, the quoted source line behind its number, the caret line, and then the
// message. The message is one line for errors such as a duplicate key or a value out of range, and
// two for the syntax errors, which say what is invalid and then what was expected. To add a row,
// work out the column from the input by hand; copying the output of the formatter would only
// confirm whatever it does now.
struct MessageCase {
  // Used only as a trace beside a failure. It does not become part of a googletest name, so spaces
  // and punctuation are fine here, unlike in the rows of tests that are generated one by one.
  const char* name;
  std::string text;
  std::string layout;
};

TEST(TomlMessages, InputToWholeLaidOutError) {
  const MessageCase cases[] = {
      {"a line that starts with neither key nor table", "= 1\n",
       "TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | = 1\n"
       "  | ^\n"
       "invalid key\n"
       "expected letters, digits, `-`, `_`, `\"`, `'`, `[`, `#`, newline\n"},
      {"a non-ASCII character cannot start a bare key", "é = 1\n",
       "TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | é = 1\n"
       "  | ^\n"
       "invalid key\n"
       "expected letters, digits, `-`, `_`, `\"`, `'`, `[`, `#`, newline\n"},
      {"text after a value on its line", "a = 1 b\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | a = 1 b\n"
       "  |       ^\n"
       "invalid key-value pair\n"
       "expected `#`, newline\n"},
      {"text after a table header", "[a] b\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | [a] b\n"
       "  |     ^\n"
       "invalid table header\n"
       "expected `#`, newline\n"},
      {"text after an array-of-tables header", "[[a]] x\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | [[a]] x\n"
       "  |       ^\n"
       "invalid table header\n"
       "expected `#`, newline\n"},
      {"an array-of-tables header closed by one bracket", "[[a]\n",
       "TOML parse error at line 1, column 4\n"
       "  |\n"
       "1 | [[a]\n"
       "  |    ^\n"
       "invalid table header\n"
       "expected `.`, `]]`\n"},
      {"a table header with a space inside its key", "[a b]\n",
       "TOML parse error at line 1, column 4\n"
       "  |\n"
       "1 | [a b]\n"
       "  |    ^\n"
       "invalid table header\n"
       "expected `.`, `]`\n"},
      {"a table header cut off by the end of the text", "[a",
       "TOML parse error at line 1, column 3\n"
       "  |\n"
       "1 | [a\n"
       "  |   ^\n"
       "invalid table header\n"
       "expected `.`, `]`\n"},
      {"a table header without a key", "[ ]\n",
       "TOML parse error at line 1, column 3\n"
       "  |\n"
       "1 | [ ]\n"
       "  |   ^\n"
       "invalid key\n"
       "expected letters, digits, `-`, `_`, `\"`, `'`\n"},
      {"a dot with no key part after it", "a. = 1\n",
       "TOML parse error at line 1, column 4\n"
       "  |\n"
       "1 | a. = 1\n"
       "  |    ^\n"
       "invalid key\n"
       "expected letters, digits, `-`, `_`, `\"`, `'`\n"},
      {"two bare words before the equals sign", "a b = 1\n",
       "TOML parse error at line 1, column 3\n"
       "  |\n"
       "1 | a b = 1\n"
       "  |   ^\n"
       "invalid key\n"
       "expected `.`, `=`\n"},
      {"a control character in a comment", "a = 1 # c\x01\n",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | a = 1 # c\x01\n"
       "  |          ^\n"
       "invalid comment\n"
       "expected non-control characters, newline\n"},
      {"invalid UTF-8 in a comment", "# \xFF\n",
       "TOML parse error at line 1, column 3\n"
       "  |\n"
       "1 | # \xFF\n"
       "  |   ^\n"
       "invalid comment\n"
       "expected valid UTF-8\n"},
      {"a lone carriage return", "a = 1\rb = 2\n",
       "TOML parse error at line 1, column 6\n"
       "  |\n"
       "1 | a = 1\rb = 2\n"
       "  |      ^\n"
       "invalid newline\n"
       "expected line feed after carriage return\n"},
      {"a lone carriage return in an array", "k = [1,\r]\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = [1,\r]\n"
       "  |        ^\n"
       "invalid newline\n"
       "expected line feed after carriage return\n"},
      {"no value after the equals sign", "k = \n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | k = \n"
       "  |     ^\n"
       "invalid value\n"
       "expected string, integer, float, boolean, date-time, `[`, `{`\n"},
      {"the end of the text where a value belongs", "k =",
       "TOML parse error at line 1, column 4\n"
       "  |\n"
       "1 | k =\n"
       "  |    ^\n"
       "invalid value\n"
       "expected string, integer, float, boolean, date-time, `[`, `{`\n"},
      {"a misspelt boolean", "k = tRue\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | k = tRue\n"
       "  |     ^\n"
       "invalid value\n"
       "expected string, integer, float, boolean, date-time, `[`, `{`\n"},
      {"a boolean run into a word", "k = falsey\n",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | k = falsey\n"
       "  |          ^\n"
       "invalid value\n"
       "expected whitespace, `#`, `,`, `]`, `}`, newline\n"},
      {"a value that starts with a dot", "k = .5\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | k = .5\n"
       "  |     ^\n"
       "invalid value\n"
       "expected string, integer, float, boolean, date-time, `[`, `{`\n"},
      {"a sign before a word that is not inf or nan", "k = +inx\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | k = +inx\n"
       "  |     ^\n"
       "invalid value\n"
       "expected string, integer, float, boolean, date-time, `[`, `{`\n"},
      {"an array cut off by the end of the text", "k = [1,",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = [1,\n"
       "  |        ^\n"
       "invalid array\n"
       "expected value, `]`\n"},
      {"array items without a comma", "k = [1 2]\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = [1 2]\n"
       "  |        ^\n"
       "invalid array\n"
       "expected `,`, `]`\n"},
      {"an inline table that starts with a comma", "k = {,}\n",
       "TOML parse error at line 1, column 6\n"
       "  |\n"
       "1 | k = {,}\n"
       "  |      ^\n"
       "invalid inline table\n"
       "expected key, `}`\n"},
      {"a trailing comma in an inline table", "k = {a = 1,}\n",
       "TOML parse error at line 1, column 12\n"
       "  |\n"
       "1 | k = {a = 1,}\n"
       "  |            ^\n"
       "invalid inline table\n"
       "expected key\n"},
      {"inline table pairs without a comma", "k = {a = 1 b = 2}\n",
       "TOML parse error at line 1, column 12\n"
       "  |\n"
       "1 | k = {a = 1 b = 2}\n"
       "  |            ^\n"
       "invalid inline table\n"
       "expected `,`, `}`\n"},
      {"an inline table cut off by the end of the text", "k = {a = 1",
       "TOML parse error at line 1, column 11\n"
       "  |\n"
       "1 | k = {a = 1\n"
       "  |           ^\n"
       "invalid inline table\n"
       "expected `,`, `}`\n"},
      {"a sign with no digits", "k = -x\n",
       "TOML parse error at line 1, column 6\n"
       "  |\n"
       "1 | k = -x\n"
       "  |      ^\n"
       "invalid integer\n"
       "expected digit\n"},
      {"two underscores in a row", "k = 1__2\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = 1__2\n"
       "  |       ^\n"
       "invalid integer\n"
       "expected digit\n"},
      {"a letter after the digits", "k = 12a\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = 12a\n"
       "  |       ^\n"
       "invalid integer\n"
       "expected whitespace, `#`, `,`, `]`, `}`, newline\n"},
      {"a leading zero", "k = 012\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | k = 012\n"
       "  |     ^\n"
       "invalid leading digit\n"
       "expected nonzero digit, or a lone `0`\n"},
      {"a leading zero after a minus sign", "k = -01\n",
       "TOML parse error at line 1, column 6\n"
       "  |\n"
       "1 | k = -01\n"
       "  |      ^\n"
       "invalid leading digit\n"
       "expected nonzero digit, or a lone `0`\n"},
      {"a zero, an underscore and a zero", "k = 0_0\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | k = 0_0\n"
       "  |     ^\n"
       "invalid leading digit\n"
       "expected nonzero digit, or a lone `0`\n"},
      {"a sign before a hexadecimal prefix", "k = +0x1\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | k = +0x1\n"
       "  |     ^\n"
       "invalid integer\n"
       "expected no sign before `0x`, `0o`, `0b`\n"},
      {"no digit after the hexadecimal prefix", "k = 0xG\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = 0xG\n"
       "  |       ^\n"
       "invalid hexadecimal integer\n"
       "expected hexadecimal digit\n"},
      {"a hexadecimal prefix at the end of the text", "k = 0x",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = 0x\n"
       "  |       ^\n"
       "invalid hexadecimal integer\n"
       "expected hexadecimal digit\n"},
      {"an underscore closing a hexadecimal integer", "k = 0x1_\n",
       "TOML parse error at line 1, column 9\n"
       "  |\n"
       "1 | k = 0x1_\n"
       "  |         ^\n"
       "invalid hexadecimal integer\n"
       "expected hexadecimal digit\n"},
      {"a letter beyond f in a hexadecimal integer", "k = 0x1g\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = 0x1g\n"
       "  |        ^\n"
       "invalid hexadecimal integer\n"
       "expected hexadecimal digit\n"},
      {"a digit beyond 7 in an octal integer", "k = 0o8\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = 0o8\n"
       "  |       ^\n"
       "invalid octal integer\n"
       "expected octal digit\n"},
      {"a digit beyond 1 in a binary integer", "k = 0b2\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = 0b2\n"
       "  |       ^\n"
       "invalid binary integer\n"
       "expected binary digit\n"},
      {"an integer beyond 64 bits spans the number", "n = -9223372036854775809\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | n = -9223372036854775809\n"
       "  |     ^^^^^^^^^^^^^^^^^^^^\n"
       "value is out of range\n"},
      {"a hexadecimal integer beyond 63 bits spans the number", "k = 0x8000000000000000\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | k = 0x8000000000000000\n"
       "  |     ^^^^^^^^^^^^^^^^^^\n"
       "value is out of range\n"},
      {"no digit after the decimal point", "k = 1.e5\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = 1.e5\n"
       "  |       ^\n"
       "invalid floating-point number\n"
       "expected digit\n"},
      {"no digit after the exponent mark", "k = 1e\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = 1e\n"
       "  |       ^\n"
       "invalid floating-point number\n"
       "expected digit\n"},
      {"a second decimal point", "k = 0.1.2\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = 0.1.2\n"
       "  |        ^\n"
       "invalid floating-point number\n"
       "expected whitespace, `#`, `,`, `]`, `}`, newline\n"},
      {"a letter after a float", "k = 1.5x\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = 1.5x\n"
       "  |        ^\n"
       "invalid floating-point number\n"
       "expected whitespace, `#`, `,`, `]`, `}`, newline\n"},
      {"a letter after inf", "k = infx\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = infx\n"
       "  |        ^\n"
       "invalid floating-point number\n"
       "expected whitespace, `#`, `,`, `]`, `}`, newline\n"},
      {"an underscore after nan", "k = nan_\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = nan_\n"
       "  |        ^\n"
       "invalid floating-point number\n"
       "expected whitespace, `#`, `,`, `]`, `}`, newline\n"},
      {"a float too large spans the number", "k = 1e400\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | k = 1e400\n"
       "  |     ^^^^^\n"
       "value is out of range\n"},
      {"a line end in a basic string", "k = \"ab\ncd\"\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = \"ab\n"
       "  |        ^\n"
       "invalid basic string\n"
       "expected `\"`\n"},
      {"a CRLF line end in a basic string", "k = \"ab\r\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = \"ab\n"
       "  |        ^\n"
       "invalid basic string\n"
       "expected `\"`\n"},
      {"a basic string cut off by the end of the text", "k = \"ab",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = \"ab\n"
       "  |        ^\n"
       "invalid basic string\n"
       "expected `\"`\n"},
      {"a control character in a basic string", "k = \"a\x01\"\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = \"a\x01\"\n"
       "  |       ^\n"
       "invalid basic string\n"
       "expected non-control characters\n"},
      {"DEL in a basic string, after a tab", "k = \"a\tb\x7F\"\n",
       "TOML parse error at line 1, column 9\n"
       "  |\n"
       "1 | k = \"a\tb\x7F\"\n"
       "  |         ^\n"
       "invalid basic string\n"
       "expected non-control characters\n"},
      {"a control character after an escape", "k = \"\\n\x01\"\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = \"\\n\x01\"\n"
       "  |        ^\n"
       "invalid basic string\n"
       "expected non-control characters\n"},
      {"a basic string with an escape cut off by the end of the text", "k = \"\\nab",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | k = \"\\nab\n"
       "  |          ^\n"
       "invalid basic string\n"
       "expected `\"`\n"},
      {"invalid UTF-8 in a basic string", "k = \"\xFF\"\n",
       "TOML parse error at line 1, column 6\n"
       "  |\n"
       "1 | k = \"\xFF\"\n"
       "  |      ^\n"
       "invalid basic string\n"
       "expected valid UTF-8\n"},
      {"a truncated UTF-8 sequence in a basic string", "k = \"\xE2\x82\"\n",
       "TOML parse error at line 1, column 6\n"
       "  |\n"
       "1 | k = \"\xE2\x82\"\n"
       "  |      ^\n"
       "invalid basic string\n"
       "expected valid UTF-8\n"},
      {"invalid UTF-8 after an escape", "k = \"\\n\xFF\"\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = \"\\n\xFF\"\n"
       "  |        ^\n"
       "invalid basic string\n"
       "expected valid UTF-8\n"},
      {"an unknown escape", "k = \"a\\qb\"\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = \"a\\qb\"\n"
       "  |        ^\n"
       "invalid escape sequence\n"
       "expected `b`, `t`, `n`, `f`, `r`, `\"`, `\\`, `u`, `U`\n"},
      {"an unknown escape after a two-byte character", "k = \"é\\q\"\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = \"é\\q\"\n"
       "  |        ^\n"
       "invalid escape sequence\n"
       "expected `b`, `t`, `n`, `f`, `r`, `\"`, `\\`, `u`, `U`\n"},
      {"a \\u escape with a bad digit", "k = \"\\u12G4\"\n",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | k = \"\\u12G4\"\n"
       "  |          ^\n"
       "invalid unicode 4-digit hex code\n"
       "expected hexadecimal digit\n"},
      {"a \\u escape cut short by the closing quote", "k = \"\\u12\"\n",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | k = \"\\u12\"\n"
       "  |          ^\n"
       "invalid unicode 4-digit hex code\n"
       "expected hexadecimal digit\n"},
      {"a \\U escape with a bad last digit", "k = \"\\U0001F60G\"\n",
       "TOML parse error at line 1, column 15\n"
       "  |\n"
       "1 | k = \"\\U0001F60G\"\n"
       "  |               ^\n"
       "invalid unicode 8-digit hex code\n"
       "expected hexadecimal digit\n"},
      {"a \\u escape naming a surrogate spans the escape", "k = \"\\uD800\"\n",
       "TOML parse error at line 1, column 6\n"
       "  |\n"
       "1 | k = \"\\uD800\"\n"
       "  |      ^^^^^^\n"
       "invalid unicode 4-digit hex code\n"
       "expected a Unicode scalar value\n"},
      {"a \\U escape beyond U+10FFFF spans the escape", "k = \"\\U00110000\"\n",
       "TOML parse error at line 1, column 6\n"
       "  |\n"
       "1 | k = \"\\U00110000\"\n"
       "  |      ^^^^^^^^^^\n"
       "invalid unicode 8-digit hex code\n"
       "expected a Unicode scalar value\n"},
      {"a line end in a literal string", "k = 'ab\n'\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = 'ab\n"
       "  |        ^\n"
       "invalid literal string\n"
       "expected `'`\n"},
      {"a control character in a literal string", "k = 'a\x01'\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = 'a\x01'\n"
       "  |       ^\n"
       "invalid literal string\n"
       "expected non-control characters\n"},
      {"invalid UTF-8 in a literal string", "k = 'a\xFF'\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | k = 'a\xFF'\n"
       "  |       ^\n"
       "invalid literal string\n"
       "expected valid UTF-8\n"},
      {"a literal string cut off by the end of the text", "k = 'ab",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = 'ab\n"
       "  |        ^\n"
       "invalid literal string\n"
       "expected `'`\n"},
      {"an unknown escape in a multi-line basic string", "k = \"\"\"a\\qb\"\"\"\n",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | k = \"\"\"a\\qb\"\"\"\n"
       "  |          ^\n"
       "invalid escape sequence\n"
       "expected `b`, `t`, `n`, `f`, `r`, `\"`, `\\`, `u`, `U`, newline\n"},
      {"a backslash before spaces that do not end the line", "k = \"\"\"a\\  b\"\"\"\n",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | k = \"\"\"a\\  b\"\"\"\n"
       "  |          ^\n"
       "invalid escape sequence\n"
       "expected `b`, `t`, `n`, `f`, `r`, `\"`, `\\`, `u`, `U`, newline\n"},
      {"an unknown escape on the third line of a multi-line string", "k = \"\"\"\nab\n\\q\"\"\"\n",
       "TOML parse error at line 3, column 2\n"
       "  |\n"
       "3 | \\q\"\"\"\n"
       "  |  ^\n"
       "invalid escape sequence\n"
       "expected `b`, `t`, `n`, `f`, `r`, `\"`, `\\`, `u`, `U`, newline\n"},
      {"the same with CRLF line ends", "k = \"\"\"\r\nab\r\n\\q\"\"\"\r\n",
       "TOML parse error at line 3, column 2\n"
       "  |\n"
       "3 | \\q\"\"\"\n"
       "  |  ^\n"
       "invalid escape sequence\n"
       "expected `b`, `t`, `n`, `f`, `r`, `\"`, `\\`, `u`, `U`, newline\n"},
      {"a control character in a multi-line basic string", "k = \"\"\"a\x01\"\"\"\n",
       "TOML parse error at line 1, column 9\n"
       "  |\n"
       "1 | k = \"\"\"a\x01\"\"\"\n"
       "  |         ^\n"
       "invalid multiline basic string\n"
       "expected non-control characters\n"},
      {"invalid UTF-8 in a multi-line basic string", "k = \"\"\"\xFF\"\"\"\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = \"\"\"\xFF\"\"\"\n"
       "  |        ^\n"
       "invalid multiline basic string\n"
       "expected valid UTF-8\n"},
      {"a multi-line basic string cut off by the end of the text", "k = \"\"\"ab",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | k = \"\"\"ab\n"
       "  |          ^\n"
       "invalid multiline basic string\n"
       "expected `\"\"\"`\n"},
      {"six quotes close a multi-line string and leave one over", "k = \"\"\"a\"\"\"\"\"\"\n",
       "TOML parse error at line 1, column 14\n"
       "  |\n"
       "1 | k = \"\"\"a\"\"\"\"\"\"\n"
       "  |              ^\n"
       "invalid key-value pair\n"
       "expected `#`, newline\n"},
      {"a control character in a multi-line literal string", "k = '''a\x01'''\n",
       "TOML parse error at line 1, column 9\n"
       "  |\n"
       "1 | k = '''a\x01'''\n"
       "  |         ^\n"
       "invalid multiline literal string\n"
       "expected non-control characters\n"},
      {"invalid UTF-8 in a multi-line literal string", "k = '''\xFF'''\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | k = '''\xFF'''\n"
       "  |        ^\n"
       "invalid multiline literal string\n"
       "expected valid UTF-8\n"},
      {"a multi-line literal string cut off by the end of the text", "k = '''ab",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | k = '''ab\n"
       "  |          ^\n"
       "invalid multiline literal string\n"
       "expected `'''`\n"},
      {"a letter in the month", "d = 1979-0x-27\n",
       "TOML parse error at line 1, column 11\n"
       "  |\n"
       "1 | d = 1979-0x-27\n"
       "  |           ^\n"
       "invalid date-time\n"
       "expected digit\n"},
      {"a day of one digit", "d = 1979-05-2\n",
       "TOML parse error at line 1, column 14\n"
       "  |\n"
       "1 | d = 1979-05-2\n"
       "  |              ^\n"
       "invalid date-time\n"
       "expected digit\n"},
      {"a wrong date separator", "d = 1979-05x27\n",
       "TOML parse error at line 1, column 12\n"
       "  |\n"
       "1 | d = 1979-05x27\n"
       "  |            ^\n"
       "invalid date-time\n"
       "expected `-`\n"},
      {"month 13", "d = 1979-13-01\n",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | d = 1979-13-01\n"
       "  |          ^\n"
       "invalid date-time\n"
       "expected month 01 to 12\n"},
      {"month 00", "d = 1979-00-01\n",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | d = 1979-00-01\n"
       "  |          ^\n"
       "invalid date-time\n"
       "expected month 01 to 12\n"},
      {"day 00", "d = 1979-01-00\n",
       "TOML parse error at line 1, column 13\n"
       "  |\n"
       "1 | d = 1979-01-00\n"
       "  |             ^\n"
       "invalid date-time\n"
       "expected day within the month\n"},
      {"the 31st of a 30-day month", "d = 1979-04-31\n",
       "TOML parse error at line 1, column 13\n"
       "  |\n"
       "1 | d = 1979-04-31\n"
       "  |             ^\n"
       "invalid date-time\n"
       "expected day within the month\n"},
      {"the 29th of February in a year divisible by 100 only", "d = 2000-02-29\nj = 1900-02-29\n",
       "TOML parse error at line 2, column 13\n"
       "  |\n"
       "2 | j = 1900-02-29\n"
       "  |             ^\n"
       "invalid date-time\n"
       "expected day within the month\n"},
      {"a wrong time separator", "t = 07:32x00\n",
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | t = 07:32x00\n"
       "  |          ^\n"
       "invalid date-time\n"
       "expected `:`\n"},
      {"a time without seconds after a space", "d = 1979-05-27 07:32\n",
       "TOML parse error at line 1, column 21\n"
       "  |\n"
       "1 | d = 1979-05-27 07:32\n"
       "  |                     ^\n"
       "invalid date-time\n"
       "expected `:`\n"},
      {"hour 24", "t = 24:00:00\n",
       "TOML parse error at line 1, column 5\n"
       "  |\n"
       "1 | t = 24:00:00\n"
       "  |     ^\n"
       "invalid date-time\n"
       "expected hour 00 to 23\n"},
      {"minute 60", "t = 07:60:00\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | t = 07:60:00\n"
       "  |        ^\n"
       "invalid date-time\n"
       "expected minute 00 to 59\n"},
      {"second 61", "t = 07:32:61\n",
       "TOML parse error at line 1, column 11\n"
       "  |\n"
       "1 | t = 07:32:61\n"
       "  |           ^\n"
       "invalid date-time\n"
       "expected second 00 to 60\n"},
      {"no digit after the decimal point of the seconds", "t = 07:32:00.x\n",
       "TOML parse error at line 1, column 14\n"
       "  |\n"
       "1 | t = 07:32:00.x\n"
       "  |              ^\n"
       "invalid date-time\n"
       "expected digit\n"},
      {"a letter in the offset hour", "d = 1979-05-27T07:32:00+0x:00\n",
       "TOML parse error at line 1, column 26\n"
       "  |\n"
       "1 | d = 1979-05-27T07:32:00+0x:00\n"
       "  |                          ^\n"
       "invalid date-time\n"
       "expected digit\n"},
      {"a wrong offset separator", "d = 1979-05-27T07:32:00+07x00\n",
       "TOML parse error at line 1, column 27\n"
       "  |\n"
       "1 | d = 1979-05-27T07:32:00+07x00\n"
       "  |                           ^\n"
       "invalid date-time\n"
       "expected `:`\n"},
      {"offset hour 24", "d = 1979-05-27T07:32:00+24:00\n",
       "TOML parse error at line 1, column 25\n"
       "  |\n"
       "1 | d = 1979-05-27T07:32:00+24:00\n"
       "  |                         ^\n"
       "invalid date-time\n"
       "expected hour 00 to 23\n"},
      {"offset minute 60", "d = 1979-05-27T07:32:00-07:60\n",
       "TOML parse error at line 1, column 28\n"
       "  |\n"
       "1 | d = 1979-05-27T07:32:00-07:60\n"
       "  |                            ^\n"
       "invalid date-time\n"
       "expected minute 00 to 59\n"},
      {"a letter after a date", "d = 1979-05-27x\n",
       "TOML parse error at line 1, column 15\n"
       "  |\n"
       "1 | d = 1979-05-27x\n"
       "  |               ^\n"
       "invalid date-time\n"
       "expected whitespace, `#`, `,`, `]`, `}`, newline\n"},
      {"a character after the Z of an offset", "d = 1987-07-05T17:45:00.0Z1\n",
       "TOML parse error at line 1, column 27\n"
       "  |\n"
       "1 | d = 1987-07-05T17:45:00.0Z1\n"
       "  |                           ^\n"
       "invalid date-time\n"
       "expected whitespace, `#`, `,`, `]`, `}`, newline\n"},
      {"duplicate key in the root, caret under the second key", "name = 1\nname = 2\n",
       "TOML parse error at line 2, column 1\n"
       "  |\n"
       "2 | name = 2\n"
       "  | ^^^^\n"
       "duplicate key `name` in document root\n"},
      {"duplicate quoted key spans the key, one caret per byte", "\"é\" = 1\n\"é\" = 2\n",
       "TOML parse error at line 2, column 1\n"
       "  |\n"
       "2 | \"é\" = 2\n"
       "  | ^^^^\n"
       "duplicate key `é` in document root\n"},
      {"duplicate empty key", "'' = 1\n'' = 2\n",
       "TOML parse error at line 2, column 1\n"
       "  |\n"
       "2 | '' = 2\n"
       "  | ^^\n"
       "duplicate key `` in document root\n"},
      {"duplicate key in a table names the table path", "[a.b]\nx = 1\nx = 2\n",
       "TOML parse error at line 3, column 1\n"
       "  |\n"
       "3 | x = 2\n"
       "  | ^\n"
       "duplicate key `x` in table `a.b`\n"},
      {"duplicate dotted key names the dotted table", "a.b = 1\na.b = 2\n",
       "TOML parse error at line 2, column 3\n"
       "  |\n"
       "2 | a.b = 2\n"
       "  |   ^\n"
       "duplicate key `b` in table `a`\n"},
      {"duplicate dotted key below a header names the whole path", "[t]\nx.y = 1\nx.y = 2\n",
       "TOML parse error at line 3, column 3\n"
       "  |\n"
       "3 | x.y = 2\n"
       "  |   ^\n"
       "duplicate key `y` in table `t.x`\n"},
      {"duplicate quoted key part with a dot in it", "a.'b.c' = 1\na.'b.c' = 2\n",
       "TOML parse error at line 2, column 3\n"
       "  |\n"
       "2 | a.'b.c' = 2\n"
       "  |   ^^^^^\n"
       "duplicate key `b.c` in table `a`\n"},
      {"duplicate key in an inline table", "k = {a = 1, a = 2}\n",
       "TOML parse error at line 1, column 13\n"
       "  |\n"
       "1 | k = {a = 1, a = 2}\n"
       "  |             ^\n"
       "duplicate key `a` in table `k`\n"},
      {"a key beside a dotted table of the same name in an inline table", "k = {a.b = 1, a = 2}\n",
       "TOML parse error at line 1, column 15\n"
       "  |\n"
       "1 | k = {a.b = 1, a = 2}\n"
       "  |               ^\n"
       "duplicate key `a` in table `k`\n"},
      {"a table header given twice", "[a]\nx = 1\n[b]\n[a]\n",
       "TOML parse error at line 4, column 2\n"
       "  |\n"
       "4 | [a]\n"
       "  |  ^\n"
       "duplicate key `a` in document root\n"},
      {"a header over a value", "a = 'x'\n[a]\n",
       "TOML parse error at line 2, column 2\n"
       "  |\n"
       "2 | [a]\n"
       "  |  ^\n"
       "duplicate key `a` in document root\n"},
      {"a header over a table made by dotted keys", "x.y = 1\n[x]\n",
       "TOML parse error at line 2, column 2\n"
       "  |\n"
       "2 | [x]\n"
       "  |  ^\n"
       "duplicate key `x` in document root\n"},
      {"a header over a table made by a header", "[x.y]\n[x]\n[x]\n",
       "TOML parse error at line 3, column 2\n"
       "  |\n"
       "3 | [x]\n"
       "  |  ^\n"
       "duplicate key `x` in document root\n"},
      {"a header below a header over a value", "[a]\nb = 1\n[a.b]\n",
       "TOML parse error at line 3, column 4\n"
       "  |\n"
       "3 | [a.b]\n"
       "  |    ^\n"
       "duplicate key `b` in table `a`\n"},
      {"a header given twice below a deeper one", "[a]\n[a.b]\n[a.b.c]\n[a.b]\n",
       "TOML parse error at line 4, column 4\n"
       "  |\n"
       "4 | [a.b]\n"
       "  |    ^\n"
       "duplicate key `b` in table `a`\n"},
      {"a header over a value of an array of tables", "[[a]]\nb = 1\n[a.b]\n",
       "TOML parse error at line 3, column 4\n"
       "  |\n"
       "3 | [a.b]\n"
       "  |    ^\n"
       "duplicate key `b` in table `a`\n"},
      {"a table header over an array of tables", "[[a]]\n[a]\n",
       "TOML parse error at line 2, column 2\n"
       "  |\n"
       "2 | [a]\n"
       "  |  ^\n"
       "duplicate key `a` in document root\n"},
      {"an array-of-tables header over a static array", "k = []\n[[k]]\n",
       "TOML parse error at line 2, column 3\n"
       "  |\n"
       "2 | [[k]]\n"
       "  |   ^\n"
       "duplicate key `k` in document root\n"},
      {"a header over a value in an inline table", "[t]\na = {x = 1}\n[t.a]\n",
       "TOML parse error at line 3, column 4\n"
       "  |\n"
       "3 | [t.a]\n"
       "  |    ^\n"
       "duplicate key `a` in table `t`\n"},
      {"dotted keys into a header-made table", "[a.b]\n[a]\nb.c = 1\n",
       "TOML parse error at line 3, column 1\n"
       "  |\n"
       "3 | b.c = 1\n"
       "  | ^\n"
       "duplicate key `b` in table `a`\n"},
      {"dotted key over an integer", "a = 1\na.b = 2\n",
       "TOML parse error at line 2, column 1\n"
       "  |\n"
       "2 | a.b = 2\n"
       "  | ^\n"
       "dotted key `a` attempted to extend non-table type (integer)\n"},
      {"dotted key over a float", "a = 1.5\na.b = 1\n",
       "TOML parse error at line 2, column 1\n"
       "  |\n"
       "2 | a.b = 1\n"
       "  | ^\n"
       "dotted key `a` attempted to extend non-table type (float)\n"},
      {"dotted key over a boolean", "a = true\na.b = 1\n",
       "TOML parse error at line 2, column 1\n"
       "  |\n"
       "2 | a.b = 1\n"
       "  | ^\n"
       "dotted key `a` attempted to extend non-table type (boolean)\n"},
      {"dotted key over a date-time", "a = 1979-05-27\na.b = 1\n",
       "TOML parse error at line 2, column 1\n"
       "  |\n"
       "2 | a.b = 1\n"
       "  | ^\n"
       "dotted key `a` attempted to extend non-table type (datetime)\n"},
      {"dotted key over a string", "a = 's'\na.b = 1\n",
       "TOML parse error at line 2, column 1\n"
       "  |\n"
       "2 | a.b = 1\n"
       "  | ^\n"
       "dotted key `a` attempted to extend non-table type (string)\n"},
      {"dotted key over an inline table", "k = {a = 1}\nk.b = 2\n",
       "TOML parse error at line 2, column 1\n"
       "  |\n"
       "2 | k.b = 2\n"
       "  | ^\n"
       "dotted key `k` attempted to extend non-table type (inline table)\n"},
      {"dotted key over an array of tables", "[[t.a]]\n[t]\na.b = 1\n",
       "TOML parse error at line 3, column 1\n"
       "  |\n"
       "3 | a.b = 1\n"
       "  | ^\n"
       "dotted key `a` attempted to extend non-table type (array of tables)\n"},
      {"header key over an integer", "a = 1\n[a.b]\n",
       "TOML parse error at line 2, column 2\n"
       "  |\n"
       "2 | [a.b]\n"
       "  |  ^\n"
       "dotted key `a` attempted to extend non-table type (integer)\n"},
      {"header key over an array", "a = [1]\n[a.b]\n",
       "TOML parse error at line 2, column 2\n"
       "  |\n"
       "2 | [a.b]\n"
       "  |  ^\n"
       "dotted key `a` attempted to extend non-table type (array)\n"},
      {"gutter widens with the line number", "\n\n\n\n\n\n\n\n\n\nk = \"open\n",
       "TOML parse error at line 11, column 10\n"
       "   |\n"
       "11 | k = \"open\n"
       "   |          ^\n"
       "invalid basic string\n"
       "expected `\"`\n"},
      {"a three-digit line number", std::string(99, '\n') + "k = 1979-13-01\n",
       "TOML parse error at line 100, column 10\n"
       "    |\n"
       "100 | k = 1979-13-01\n"
       "    |          ^\n"
       "invalid date-time\n"
       "expected month 01 to 12\n"},
      {"columns count characters, not bytes", "s = \"äöü\" x\n",
       "TOML parse error at line 1, column 11\n"
       "  |\n"
       "1 | s = \"äöü\" x\n"
       "  |           ^\n"
       "invalid key-value pair\n"
       "expected `#`, newline\n"},
      {"a leading byte-order mark is neither shown nor counted",
       "\xEF\xBB\xBF"
       "a = 1 b\n",
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | a = 1 b\n"
       "  |       ^\n"
       "invalid key-value pair\n"
       "expected `#`, newline\n"},
      {"a byte-order mark does not touch the lines after the first",
       "\xEF\xBB\xBF"
       "a = 1\nk = \"\\q\"\n",
       "TOML parse error at line 2, column 7\n"
       "  |\n"
       "2 | k = \"\\q\"\n"
       "  |       ^\n"
       "invalid escape sequence\n"
       "expected `b`, `t`, `n`, `f`, `r`, `\"`, `\\`, `u`, `U`\n"},
      {"a CRLF line is quoted without its carriage return", "a = 1\r\nb = 1\r\nb = 2\r\n",
       "TOML parse error at line 3, column 1\n"
       "  |\n"
       "3 | b = 2\n"
       "  | ^\n"
       "duplicate key `b` in document root\n"},
      {"an error after a blank CRLF line", "a = 1\r\n\r\nb = 0o9\r\n",
       "TOML parse error at line 3, column 7\n"
       "  |\n"
       "3 | b = 0o9\n"
       "  |       ^\n"
       "invalid octal integer\n"
       "expected octal digit\n"},
  };
  for (const MessageCase& c : cases) {
    // All rows fail at the same two checks below, so without the trace a failure would not say
    // which input it belongs to. The trace lasts until the end of the loop body and is therefore
    // replaced for each row.
    SCOPED_TRACE(c.name);
    auto doc = parse(c.text);
    // Fatal, because an accepted input has no error to lay out. It ends the whole test, so rows
    // after an accepted one are not tried in that run, whereas a layout that merely differs lets
    // the loop go on.
    ASSERT_FALSE(doc.has_value()) << "accepted";
    // Must be given the same text that was parsed, or the offsets would point at other characters.
    // With a leading byte-order mark the stray b of a = 1 b is at byte 9, yet it is reported at
    // column 7, because the three bytes of the mark are left out of both the count and the quoted
    // line. A CRLF line is quoted without its carriage return, so such rows expect a plain line
    // feed. The comparison is exact, down to the gutter spaces and the final line feed.
    EXPECT_EQ(format_error(c.text, doc.error()), c.layout);
  }
}

}  // namespace
}  // namespace quillon::toml
