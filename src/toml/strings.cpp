// The four string forms and their escapes. A string without escapes or
// line ends to normalise stays a slice of the text; the others are decoded
// into the document's store.
#include <algorithm>

#include "base/utf8.h"
#include "text/number_text.h"
#include "toml/chars.h"
#include "toml/messages.h"
#include "toml/parser_impl.h"

namespace quillon::toml {
namespace {

// Points at the tail of the store, from start to its current end. That tail is exactly one string
// because strings are decoded one after the other and each notes store.size() before its first
// append. start has to stay below 0x80000000: bit 31 is the flag that tells a store offset from a
// text offset.
StrRef decoded_ref(const std::string& store, size_t start) {
  return StrRef{static_cast<uint32_t>(start) | StrRef::kDecoded, static_cast<uint32_t>(store.size() - start)};
}

}  // namespace

// Works in two passes. The first only looks for the closing quote and, on finding it, returns a
// slice of the text without copying. The first backslash ends that pass, and the second decodes
// the rest into the store.
bool Parser::parse_basic_string(StrRef& out) {
  ++pos_;
  size_t begin = pos_;
  while (pos_ < text_.size()) {
    auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      out = StrRef{static_cast<uint32_t>(begin), static_cast<uint32_t>(pos_ - begin)};
      ++pos_;
      return true;
    }
    if (c == '\\') break;
    if (c >= 0x80) {
      // check_utf8 itself moves pos_ past what it accepted, hence the continue that skips the
      // ++pos_ below.
      if (!check_utf8(msg::label::kBasicString)) return false;
      continue;
    }
    // A line end here most likely means the closing quote was forgotten, so the message asks for
    // the quote; other control characters are reported as such.
    if (is_forbidden_control(c)) {
      return fail_syntax(pos_, msg::label::kBasicString,
                         c == '\n' || c == '\r' ? msg::expect::kQuote : msg::expect::kNonControl);
    }
    ++pos_;
  }
  // The loop ends without returning either at the end of the text or on a backslash; only the
  // backslash goes on to decoding.
  if (at_end()) return fail_syntax(pos_, msg::label::kBasicString, msg::expect::kQuote);

  std::string& store = build_.decoded();
  size_t start = store.size();
  // The plain part already scanned is copied in one piece. For "ab\tc" that is ab; the loop then
  // adds a tab and c, so the result has length 4.
  store.append(text_.data() + begin, pos_ - begin);
  while (pos_ < text_.size()) {
    auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      out = decoded_ref(store, start);
      return true;
    }
    if (c == '\\') {
      if (!decode_escape(store, false)) return false;
      continue;
    }
    if (c >= 0x80) {
      size_t at = pos_;
      if (!check_utf8(msg::label::kBasicString)) return false;
      store.append(text_.data() + at, pos_ - at);
      continue;
    }
    if (is_forbidden_control(c)) {
      return fail_syntax(pos_, msg::label::kBasicString,
                         c == '\n' || c == '\r' ? msg::expect::kQuote : msg::expect::kNonControl);
    }
    store += static_cast<char>(c);
    ++pos_;
  }
  return fail_syntax(pos_, msg::label::kBasicString, msg::expect::kQuote);
}

// A backslash is an ordinary character here, so there is nothing to decode: the result is always a
// slice of the text and the store stays untouched.
bool Parser::parse_literal_string(StrRef& out) {
  ++pos_;
  size_t begin = pos_;
  while (pos_ < text_.size()) {
    auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '\'') {
      out = StrRef{static_cast<uint32_t>(begin), static_cast<uint32_t>(pos_ - begin)};
      ++pos_;
      return true;
    }
    if (c >= 0x80) {
      if (!check_utf8(msg::label::kLiteralString)) return false;
      continue;
    }
    if (is_forbidden_control(c)) {
      return fail_syntax(pos_, msg::label::kLiteralString,
                         c == '\n' || c == '\r' ? msg::expect::kApostrophe : msg::expect::kNonControl);
    }
    ++pos_;
  }
  return fail_syntax(pos_, msg::label::kLiteralString, msg::expect::kApostrophe);
}

// pos_ is on the backslash.
bool Parser::decode_escape(std::string& out, bool multiline) {
  char simple = 0;
  // At the end of the text peek gives '\0', which takes the default branch and ends in the syntax
  // error below. simple can use 0 for "no match" because none of the short escapes yields a zero
  // byte.
  switch (peek(1)) {
    case 'b':
      simple = '\b';
      break;
    case 't':
      simple = '\t';
      break;
    case 'n':
      simple = '\n';
      break;
    case 'f':
      simple = '\f';
      break;
    case 'r':
      simple = '\r';
      break;
    case '"':
      simple = '"';
      break;
    case '\\':
      simple = '\\';
      break;
    case 'u':
      return decode_unicode_escape(out, 4);
    case 'U':
      return decode_unicode_escape(out, 8);
    default:
      break;
  }
  if (simple != 0) {
    out += simple;
    pos_ += 2;
    return true;
  }
  if (multiline) {
    // A backslash that ends a line swallows the line end and all white
    // space and line ends after it.
    size_t p = pos_ + 1;
    while (p < text_.size() && is_ws(text_[p])) ++p;
    // A lone carriage return is no line end, and neither are blanks followed by other text; both
    // fall through to the error. The two-byte substr is cut short at the end of the text, so it
    // cannot read past it.
    bool line_end = p < text_.size() && (text_[p] == '\n' || text_.substr(p, 2) == "\r\n");
    if (line_end) {
      // Nothing is appended, so a backslash at a line end joins the text before it to the next
      // visible character. If the text runs out first, the caller's loop ends and reports the
      // missing closing quotes.
      pos_ = p;
      while (pos_ < text_.size()) {
        if (is_ws(text_[pos_]) || text_[pos_] == '\n') {
          ++pos_;
        } else if (text_[pos_] == '\r' && peek(1) == '\n') {
          pos_ += 2;
        } else {
          break;
        }
      }
      return true;
    }
  }
  return fail_syntax(pos_ + 1, msg::label::kEscape,
                     multiline ? msg::expect::kMultilineEscapeChar : msg::expect::kEscapeChar);
}

bool Parser::decode_unicode_escape(std::string& out, int digits) {
  std::string_view label = digits == 4 ? msg::label::kUnicode4 : msg::label::kUnicode8;
  size_t escape = pos_;
  pos_ += 2;
  uint32_t code = 0;
  for (int i = 0; i < digits; ++i) {
    const int digit = text::hex_value(peek());
    if (digit < 0) return fail_syntax(pos_, label, msg::expect::kHexDigit);
    code = code * 16 + static_cast<uint32_t>(digit);
    ++pos_;
  }
  // Surrogates and numbers above 0x10FFFF have no UTF-8 form. pos_ is already past the digits, so
  // the error span covers the whole escape from its backslash.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return fail(ErrorKind::syntax, msg::syntax(label, msg::expect::kScalarValue),
                Span{static_cast<uint32_t>(escape), static_cast<uint32_t>(pos_)});
  }
  append_utf8(out, code);
  return true;
}

bool Parser::parse_multiline_basic_string(StrRef& out) {
  return parse_multiline_string(out, '"', msg::label::kMultilineBasicString, msg::expect::kTripleQuote);
}

bool Parser::parse_multiline_literal_string(StrRef& out) {
  return parse_multiline_string(out, '\'', msg::label::kMultilineLiteralString,
                                msg::expect::kTripleApostrophe);
}

// Both multi-line forms: only the basic one (quote '"') knows escapes.
bool Parser::parse_multiline_string(StrRef& out, char quote, std::string_view label,
                                    std::string_view closing) {
  // The caller has already seen all three opening quotes. Unlike the single-line forms, this one
  // goes through the store even when nothing needs decoding.
  pos_ += 3;
  // A line end right after the opening quotes is not part of the string.
  if (peek() == '\n') {
    ++pos_;
  } else if (peek() == '\r' && peek(1) == '\n') {
    pos_ += 2;
  }
  std::string& store = build_.decoded();
  size_t start = store.size();
  while (pos_ < text_.size()) {
    auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == static_cast<unsigned char>(quote)) {
      // Counts the whole run of quotes before deciding, since a run of one or two is content and a
      // longer one closes the string. With five, extra is 2: two quotes are kept and all five
      // consumed. From a run of seven only five are taken, and the remaining two are left for
      // whatever parses next.
      size_t run = 1;
      while (peek(run) == quote) ++run;
      if (run >= 3) {
        // Up to two quotes may end the content right before the closing three.
        size_t extra = std::min<size_t>(run - 3, 2);
        store.append(extra, quote);
        pos_ += 3 + extra;
        out = decoded_ref(store, start);
        return true;
      }
      store.append(run, quote);
      pos_ += run;
    } else if (c == '\\' && quote == '"') {
      if (!decode_escape(store, true)) return false;
    } else if (c == '\n' || (c == '\r' && peek(1) == '\n')) {
      // CRLF is stored as a single '\n', so the value does not depend on the line ends of the
      // file. A carriage return without '\n' is not matched here and goes on to the control
      // character check.
      store += '\n';
      pos_ += c == '\n' ? 1 : 2;
    } else if (c >= 0x80) {
      size_t at = pos_;
      if (!check_utf8(label)) return false;
      store.append(text_.data() + at, pos_ - at);
    } else if (is_forbidden_control(c)) {
      return fail_syntax(pos_, label, msg::expect::kNonControl);
    } else {
      store += static_cast<char>(c);
      ++pos_;
    }
  }
  return fail_syntax(pos_, label, closing);
}

}  // namespace quillon::toml
