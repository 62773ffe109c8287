/*
 * Walks a JSON string body from just after its opening quote, either decoding it or only checking
 * it. Both public functions share one loop, which alternates between scanning plain bytes and
 * handling whatever stopped the scan: an escape, the closing quote, a control character or the end
 * of input. Plain runs are copied in one piece, with decoded escapes appended between them.
 * Progress lives in the Cursor passed by reference, so each helper picks up exactly where the one
 * before it stopped.
 */
#include "json/string.h"

#include <cstdint>

#include "base/utf8.h"
#include "text/number_text.h"

namespace quillon::json {
namespace {

enum class Stop : uint8_t { kEnd, kQuote, kEscape, kControl };

// Advances to the next byte that ends a run of plain text, without consuming it.
Stop scan_plain(Cursor& cursor) {
  while (auto byte = cursor.peek()) {
    if (*byte == '"') return Stop::kQuote;
    if (*byte == '\\') return Stop::kEscape;
    if (*byte < 0x20) return Stop::kControl;
    cursor.eat();
  }
  return Stop::kEnd;
}

// The four digits after "\u".
JsonResult<uint16_t> read_hex4(Cursor& cursor) {
  // Checked up front so that next() below can be dereferenced untested. With fewer than four bytes
  // left the input counts as ended, even if one of them is not a hex digit.
  if (cursor.document().size() - cursor.offset() < 4) {
    cursor.skip_to_end();
    return fail(cursor.error(Syntax::kEofWhileParsingString));
  }
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = text::hex_value(*cursor.next());
    if (digit < 0) return fail(cursor.error(Syntax::kInvalidEscape));
    // Most significant digit first: "00e9" goes 0, 0, 0xE, 0xE9.
    value = (value << 4) | static_cast<unsigned>(digit);
  }
  return static_cast<uint16_t>(value);
}

bool is_trailing_surrogate(uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool is_leading_surrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Consumes one expected byte of the "\u" that must follow a leading surrogate.
JsonResult<> expect_pair_byte(Cursor& cursor, unsigned char expected) {
  auto byte = cursor.next();
  if (!byte) return fail(cursor.error(Syntax::kEofWhileParsingString));
  if (*byte != expected) return fail(cursor.error(Syntax::kUnexpectedEndOfHexEscape));
  return {};
}

// After "\u".
JsonResult<> read_unicode_escape(Cursor& cursor, std::string& out) {
  auto first = read_hex4(cursor);
  if (!first) return fail(first.error());
  // A pair opens with D800 to DBFF, so a unit from DC00 to DFFF has nothing to complete here.
  if (is_trailing_surrogate(*first)) return fail(cursor.error(Syntax::kLoneLeadingSurrogateInHexEscape));
  if (!is_leading_surrogate(*first)) {
    append_utf8(out, *first);
    return {};
  }
  if (auto slash = expect_pair_byte(cursor, '\\'); !slash) return slash;
  if (auto u = expect_pair_byte(cursor, 'u'); !u) return u;
  auto second = read_hex4(cursor);
  if (!second) return fail(second.error());
  if (!is_trailing_surrogate(*second)) return fail(cursor.error(Syntax::kLoneLeadingSurrogateInHexEscape));
  // Each unit carries ten bits: for D83D DE00, 0x3D << 10 is 0xF400, or'ed with 0x200 gives
  // 0xF600, and adding 0x10000 gives U+1F600.
  append_utf8(out, 0x10000 + ((static_cast<uint32_t>(*first - 0xD800) << 10) | (*second - 0xDC00u)));
  return {};
}

// After the backslash. Appends the decoded text when out is given.
JsonResult<> read_escape(Cursor& cursor, std::string* out) {
  auto byte = cursor.next();
  if (!byte) return fail(cursor.error(Syntax::kEofWhileParsingString));
  char decoded = 0;
  switch (*byte) {
    case '"':
      decoded = '"';
      break;
    case '\\':
      decoded = '\\';
      break;
    case '/':
      decoded = '/';
      break;
    case 'b':
      decoded = '\b';
      break;
    case 'f':
      decoded = '\f';
      break;
    case 'n':
      decoded = '\n';
      break;
    case 'r':
      decoded = '\r';
      break;
    case 't':
      decoded = '\t';
      break;
    case 'u':
      if (out) return read_unicode_escape(cursor, *out);
      if (auto unit = read_hex4(cursor); !unit) return fail(unit.error());
      return {};
    default:
      return fail(cursor.error(Syntax::kInvalidEscape));
  }
  if (out) *out += decoded;
  return {};
}

// Shared walk over a string body; out == nullptr skips.
JsonResult<> walk_string_body(Cursor& cursor, std::string* out) {
  const size_t body_start = cursor.offset();
  size_t run_start = body_start;
  for (;;) {
    const Stop stop = scan_plain(cursor);
    const std::string_view run = cursor.document().substr(run_start, cursor.offset() - run_start);
    switch (stop) {
      case Stop::kEnd:
        return fail(cursor.error(Syntax::kEofWhileParsingString));
      case Stop::kControl:
        // Consumed first, so the cursor stands past the offending byte when the error is made.
        cursor.eat();
        return fail(cursor.error(Syntax::kControlCharacterInString));
      case Stop::kEscape:
        if (out) out->append(run);
        cursor.eat();
        if (auto escape = read_escape(cursor, out); !escape) return escape;
        // The next run starts after the whole escape: a\nb has the runs "a" and "b", with the
        // newline appended between them.
        run_start = cursor.offset();
        break;
      case Stop::kQuote: {
        if (out) out->append(run);
        // Escapes are ASCII and decode to whole characters, so checking the
        // raw body checks the decoded text.
        const std::string_view body = cursor.document().substr(body_start, cursor.offset() - body_start);
        cursor.eat();
        // Checked only once the closing quote is found, so an unterminated body reports the end of
        // input whatever its bytes.
        if (!is_valid_utf8(body)) return fail(cursor.error(Syntax::kInvalidUnicodeCodePoint));
        return {};
      }
    }
  }
}

}  // namespace

JsonResult<std::string> read_string_body(Cursor& cursor) {
  std::string out;
  if (auto walked = walk_string_body(cursor, &out); !walked) return fail(walked.error());
  return out;
}

JsonResult<> skip_string_body(Cursor& cursor) { return walk_string_body(cursor, nullptr); }

}  // namespace quillon::json
