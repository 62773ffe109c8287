// Reader::skip_value: one loop over an explicit stack of open brackets, so
// a value nested a million deep costs a million bytes of heap, and a
// document of nothing but '[' ends in a clean error.
#include "json/number.h"
#include "json/reader.h"
#include "json/string.h"

namespace quillon::json {
namespace {

Syntax eof_inside(char bracket) {
  return bracket == '[' ? Syntax::kEofWhileParsingList : Syntax::kEofWhileParsingObject;
}

char closing(char bracket) { return bracket == '[' ? ']' : '}'; }

}  // namespace

JsonResult<> Reader::skip_value() {
  std::string open;  // the brackets entered and not yet closed, innermost last
  for (;;) {
    auto first = cursor_.skip_white_space();
    if (!first) return fail(cursor_.peek_error(Syntax::kEofWhileParsingValue));
    JsonResult<> scalar;
    bool entered = false;
    switch (*first) {
      case 'n':
        scalar = literal("ull");
        break;
      case 't':
        scalar = literal("rue");
        break;
      case 'f':
        scalar = literal("alse");
        break;
      case '"':
        cursor_.eat();
        scalar = skip_string_body(cursor_);
        break;
      case '[':
      case '{':
        open += static_cast<char>(*first);
        cursor_.eat();
        entered = true;
        break;
      default:
        if (*first != '-' && (*first < '0' || *first > '9')) {
          return fail(cursor_.peek_error(Syntax::kExpectedValue));
        }
        scalar = skip_number(cursor_);
        break;
    }
    if (!scalar) return scalar;

    // Close what ends here, up to the point where the next value starts.
    bool after_value = !entered;
    for (;;) {
      if (open.empty()) return {};
      const char bracket = open.back();
      auto next = cursor_.skip_white_space();
      if (!next) return fail(cursor_.peek_error(eof_inside(bracket)));
      if (after_value && *next == ',') {
        cursor_.eat();
        break;
      }
      if (*next == static_cast<unsigned char>(closing(bracket))) {
        cursor_.eat();
        open.pop_back();
        after_value = true;
        continue;
      }
      if (after_value) {
        return fail(cursor_.peek_error(bracket == '[' ? Syntax::kExpectedListCommaOrEnd
                                                      : Syntax::kExpectedObjectCommaOrEnd));
      }
      break;
    }

    if (open.back() == '{') {
      auto quote = cursor_.skip_white_space();
      if (!quote) return fail(cursor_.peek_error(Syntax::kEofWhileParsingObject));
      if (*quote != '"') return fail(cursor_.peek_error(Syntax::kKeyMustBeAString));
      cursor_.eat();
      if (auto key = skip_string_body(cursor_); !key) return key;
      if (auto separator = colon(); !separator) return separator;
    }
  }
}

}  // namespace quillon::json
