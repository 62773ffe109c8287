/*
 * Holds sample configuration texts together with the result each must give: the two default modes
 * and the app map for texts that are accepted, or the whole error description for those that are
 * not. Each table is built on the first call to its function and shared from then on. Most texts
 * are put together from two common pieces, so a change to either piece moves the line numbers and
 * quoted source lines that the expected descriptions spell out.
 */
#include "config/config_rows.h"

#include <string_view>

namespace quillon::config_rows {
namespace {

const std::string kGlobal = "[global]\nonscreen_mode = \"balance\"\noffscreen_mode = \"powersave\"\n";

// All four lists present and empty, for rows about something else. It opens with a header, so it
// can follow either a `[global]` table or a bare root line such as `global = [...]`.
constexpr std::string_view kLists =
    "[powersave]\nlist = []\n[balance]\nlist = []\n[performance]\nlist = []\n[fast]\nlist = []\n";

// The argument must end in a newline, or `[powersave]` would be glued to its last line. Both
// halves become std::string because a string and a string_view have no common operator+ in C++17
// and C++20.
std::string with_lists(std::string_view global_table) {
  return std::string(global_table) + std::string(kLists);
}

}  // namespace

// Where an app is in several lists, the last in the order powersave, balance, performance, fast
// decides, not the last in the text. In the row with p and q, `[fast]` is written first and
// `[powersave]` last with p twice, yet both apps must come out as fast.
const std::vector<ValidCase>& valid_configs() {
  static const std::vector<ValidCase> rows = {
      {"the example file",
       kGlobal + "[powersave]\nlist = []\n[balance]\nlist = []\n"
                 "[performance]\nlist = ['app.alpha', 'app.beta']\n[fast]\nlist = ['app.gamma']\n",
       Mode::balance,
       Mode::powersave,
       {{"app.alpha", Mode::performance}, {"app.beta", Mode::performance}, {"app.gamma", Mode::fast}}},
      {"all lists empty", kGlobal + std::string(kLists), Mode::balance, Mode::powersave, {}},
      {"later list wins whatever the table order",
       kGlobal + "[fast]\nlist = ['p', 'q']\n[performance]\nlist = ['q']\n[balance]\nlist = []\n"
                 "[powersave]\nlist = ['p', 'p']\n",
       Mode::balance,
       Mode::powersave,
       {{"p", Mode::fast}, {"q", Mode::fast}}},
      {"non-strings are skipped, nested arrays not searched",
       kGlobal + "[powersave]\nlist = [1, 'a', true, ['b'], {c = 'd'}, 1979-05-27, 2.5]\n"
                 "[balance]\nlist = []\n[performance]\nlist = []\n[fast]\nlist = []\n",
       Mode::balance,
       Mode::powersave,
       {{"a", Mode::powersave}}},
      {"keys are the strings exactly as denoted",
       kGlobal + "[powersave]\nlist = [' spaced ', '', \"\\u00e9t\\u00e9\", 'App.X']\n"
                 "[balance]\nlist = []\n[performance]\nlist = []\n[fast]\nlist = []\n",
       Mode::balance,
       Mode::powersave,
       {{" spaced ", Mode::powersave},
        {"", Mode::powersave},
        {"\xC3\xA9t\xC3\xA9", Mode::powersave},
        {"App.X", Mode::powersave}}},
      {"unknown keys and tables are ignored at every level",
       "7 = 1\n[standby]\nlist = ['s']\n[global]\nonscreen_mode = 'fast'\noffscreen_mode = 'init'\nx = []\n"
       "[powersave]\nlist = []\n[balance]\nlist = []\nextra = 5\n[performance]\nlist = []\n"
       "[fast]\nlist = ['f']\nnote = 'x'\n",
       Mode::fast,
       Mode::init,
       {{"f", Mode::fast}}},
      {"pedestal and init are valid defaults",
       with_lists("[global]\nonscreen_mode = 'pedestal'\noffscreen_mode = 'init'\n"),
       Mode::pedestal,
       Mode::init,
       {}},
      {"records in array form, dotted keys and inline tables",
       "global = ['standby', 'performance', 'ignored']\npowersave = [['a']]\n"
       "balance.list = ['b']\nperformance = { list = ['c'] }\nfast = [[]]\n",
       Mode::performance,
       Mode::standby,
       {{"a", Mode::powersave}, {"b", Mode::balance}, {"c", Mode::performance}}},
      {"list as an array of tables contributes nothing",
       kGlobal +
           "[powersave]\nlist = []\n[balance]\nlist = []\n[performance]\nlist = []\n[[fast.list]]\nx = 1\n",
       Mode::balance,
       Mode::powersave,
       {}},
      {"byte-order mark and CRLF line ends",
       "\xEF\xBB\xBF[global]\r\nonscreen_mode = 'fast'\r\noffscreen_mode = 'standby'\r\n"
       "[powersave]\r\nlist = ['x']\r\n[balance]\r\nlist = []\r\n[performance]\r\nlist = "
       "[]\r\n[fast]\r\nlist = []\r\n",
       Mode::fast,
       Mode::standby,
       {{"x", Mode::powersave}}},
  };
  return rows;
}

// Several rows hold more than one error and so fix which is reported. A value of the wrong type
// comes first, in document order: `fast = 1` is named before `global = 2` and before the absent
// lists. Next come missing fields in declaration order, where offscreen_mode precedes
// onscreen_mode. Mode names are looked at last, so the row with two bad names still reports the
// missing `balance`.
const std::vector<ErrorCase>& invalid_configs() {
  static const std::vector<ErrorCase> rows = {
      {"empty file: the root has no place", "", "missing field `global`\n"},
      {"comments only", "# nothing\n\n  # here\n", "missing field `global`\n"},
      {"global only", kGlobal, "missing field `powersave`\n"},
      {"first absent in declaration order", kGlobal + "[balance]\nlist = []\n[powersave]\nlist = []\n",
       "missing field `performance`\n"},
      {"missing field in a header table is placed at its header",
       "[global]\nother = 1\n" + std::string(kLists),
       "TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | [global]\n"
       "  | ^^^^^^^^\n"
       "missing field `offscreen_mode`\n"},
      {"missing field in an inline table is placed at the table",
       "global = { onscreen_mode = 'fast' }\n" + std::string(kLists),
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | global = { onscreen_mode = 'fast' }\n"
       "  |          ^^^^^^^^^^^^^^^^^^^^^^^^^^\n"
       "missing field `offscreen_mode`\n"},
      {"missing field in a dotted-key table names its path",
       "global.offscreen_mode = 'fast'\n" + std::string(kLists),
       "missing field `onscreen_mode`\n"
       "in `global`\n"},
      {"list without its key", kGlobal + "[powersave]\nlist = []\n[balance]\n",
       "TOML parse error at line 6, column 1\n"
       "  |\n"
       "6 | [balance]\n"
       "  | ^^^^^^^^^\n"
       "missing field `list`\n"},
      {"a string where a sequence belongs",
       "[global]\nonscreen_mode = \"balance\"\noffscreen_mode = \"powersave\"\n\n[performance]\n"
       "list = \"app.alpha\"\n",
       "TOML parse error at line 6, column 8\n"
       "  |\n"
       "6 | list = \"app.alpha\"\n"
       "  |        ^^^^^^^^^^^\n"
       "invalid type: string \"app.alpha\", expected a sequence\n"},
      {"first bad value in document order", "fast = 1\nglobal = 2\n",
       "TOML parse error at line 1, column 8\n"
       "  |\n"
       "1 | fast = 1\n"
       "  |        ^\n"
       "invalid type: integer `1`, expected struct List\n"},
      {"mode that is not a string", with_lists("[global]\noffscreen_mode = 2.0\nonscreen_mode = 'fast'\n"),
       "TOML parse error at line 2, column 18\n"
       "  |\n"
       "2 | offscreen_mode = 2.0\n"
       "  |                  ^^^\n"
       "invalid type: floating point `2.0`, expected a string\n"},
      {"a table made by dotted keys where a string belongs",
       with_lists("[global]\noffscreen_mode.x = 1\nonscreen_mode = 'fast'\n"),
       "invalid type: map, expected a string\n"
       "in `global.offscreen_mode`\n"},
      {"array form too short", "global = ['powersave']\n" + std::string(kLists),
       "TOML parse error at line 1, column 10\n"
       "  |\n"
       "1 | global = ['powersave']\n"
       "  |          ^^^^^^^^^^^^^\n"
       "invalid length 1, expected struct Global with 2 elements\n"},
      {"empty array for a list", "powersave = []\n" + kGlobal,
       "TOML parse error at line 1, column 13\n"
       "  |\n"
       "1 | powersave = []\n"
       "  |             ^^\n"
       "invalid length 0, expected struct List with 1 element\n"},
      {"an array of tables is a record in array form, and a table is no sequence",
       kGlobal +
           "[powersave]\nlist = []\n[balance]\nlist = []\n[performance]\nlist = []\n[[fast]]\nlist = []\n",
       "TOML parse error at line 10, column 1\n"
       "   |\n"
       "10 | [[fast]]\n"
       "   | ^^^^^^^^\n"
       "invalid type: map, expected a sequence\n"},
      {"type error inside an inline table after wide characters",
       "global = { note = \"héé\", offscreen_mode = true, onscreen_mode = 'fast' }\n" + std::string(kLists),
       "TOML parse error at line 1, column 43\n"
       "  |\n"
       "1 | global = { note = \"héé\", offscreen_mode = true, onscreen_mode = 'fast' }\n"
       "  |                                           ^^^^\n"
       "invalid type: boolean `true`, expected a string\n"},
      {"syntax error comes from the reader", "[global]\nonscreen_mode = balance\n",
       "TOML parse error at line 2, column 17\n"
       "  |\n"
       "2 | onscreen_mode = balance\n"
       "  |                 ^\n"
       "invalid value\n"
       "expected string, integer, float, boolean, date-time, `[`, `{`\n"},
      {"a key given twice", "[global]\nonscreen_mode = 'fast'\nonscreen_mode = 'fast'\n",
       "TOML parse error at line 3, column 1\n"
       "  |\n"
       "3 | onscreen_mode = 'fast'\n"
       "  | ^^^^^^^^^^^^^\n"
       "duplicate key `onscreen_mode` in table `global`\n"},
      {"nesting too deep", "x = " + std::string(200, '['),
       "TOML parse error at line 1, column 133\n"
       "  |\n"
       "1 | x = " +
           std::string(200, '[') +
           "\n"
           "  |" +
           std::string(133, ' ') +
           "^\n"
           "recursion limit exceeded\n"},
      {"mode name with a capital",
       with_lists("[global]\nonscreen_mode = 'Balance'\noffscreen_mode = 'fast'\n"), "illegal Mode"},
      {"offscreen mode names no mode",
       with_lists("[global]\nonscreen_mode = 'fast'\noffscreen_mode = 'off'\n"), "illegal Mode"},
      {"onscreen checked before offscreen, records before modes",
       "[global]\nonscreen_mode = ''\noffscreen_mode = ' fast'\n[powersave]\nlist = []\n",
       "missing field `balance`\n"},
  };
  return rows;
}

}  // namespace quillon::config_rows
