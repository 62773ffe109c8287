/*
 * Drives the parse through the text and reads the line-level grammar: headers, keys, key-value
 * pairs, comments and line ends. parse_document picks a reader by the first character that is not
 * white space, and the readers move pos_ over what they accept. Key parts gather on the stack
 * keys_, where parse_header and parse_keyval remember their own start index and drop the parts
 * once used. A reader that fails records the error through fail and returns false, which its
 * callers pass up, so the parse ends at the first error.
 */
#include "toml/parser.h"

#include "base/utf8.h"
#include "toml/chars.h"
#include "toml/messages.h"
#include "toml/parser_impl.h"

namespace quillon::toml {

// The document refers to its strings by offset, not by pointer, so handing it back by move leaves
// them valid.
std::expected<Document, TomlError> parse(std::string_view text) {
  Document doc(text);
  Parser parser(text, doc);
  if (!parser.parse_document()) return std::unexpected(std::move(parser.error()));
  return doc;
}

void Parser::skip_ws() {
  while (pos_ < text_.size() && is_ws(text_[pos_])) ++pos_;
}

bool Parser::fail(ErrorKind kind, std::string message, Span span) {
  error_.kind = kind;
  error_.message = std::move(message);
  error_.span = span;
  return false;
}

// The span covers the one byte at fault, or nothing at the end of the text, where format_error
// still draws a caret.
bool Parser::fail_syntax(size_t at, std::string_view label, std::string_view expected) {
  auto begin = static_cast<uint32_t>(at);
  uint32_t end = at < text_.size() ? begin + 1 : begin;
  return fail(ErrorKind::syntax, msg::syntax(label, expected), Span{begin, end});
}

bool Parser::parse_document() {
  // StrRef keeps a flag in the top bit of its offset.
  if (text_.size() >= StrRef::kDecoded)
    return fail(ErrorKind::too_large, std::string(msg::kTooLarge), Span{});
  // The byte-order mark is stepped over, not cut off, so offsets still count from the start of the
  // text.
  if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  while (true) {
    skip_ws();
    if (at_end()) return true;
    char c = text_[pos_];
    if (c == '[') {
      if (!parse_header()) return false;
    } else if (c == '#' || c == '\n' || c == '\r') {
      if (!parse_line_end(msg::label::kKey)) return false;
    } else if (is_bare_key_char(c) || c == '"' || c == '\'') {
      if (!parse_keyval(current_table_) || !parse_line_end(msg::label::kKeyValue)) return false;
    } else {
      return fail_syntax(pos_, msg::label::kKey, msg::expect::kKeyOrTable);
    }
  }
}

// White space, an optional comment, then a line end or the end of the text.
bool Parser::parse_line_end(std::string_view label) {
  // The label names what came before, for the error on trailing text: `a = 1 b` reports a
  // key-value pair.
  skip_ws();
  if (peek() == '#' && !parse_comment()) return false;
  if (at_end()) return true;
  if (text_[pos_] == '\n') {
    ++pos_;
    return true;
  }
  if (text_[pos_] == '\r') {
    if (peek(1) != '\n') return fail_syntax(pos_, msg::label::kNewline, msg::expect::kLineFeed);
    pos_ += 2;
    return true;
  }
  return fail_syntax(pos_, label, msg::expect::kLineEnd);
}

// From '#' up to, not including, the line end.
bool Parser::parse_comment() {
  ++pos_;
  while (pos_ < text_.size()) {
    auto c = static_cast<unsigned char>(text_[pos_]);
    // A carriage return stops the comment only before a line feed; a lone one goes on to the
    // control character check and is refused there.
    if (c == '\n' || (c == '\r' && peek(1) == '\n')) return true;
    if (c >= 0x80) {
      if (!check_utf8(msg::label::kComment)) return false;
      continue;
    }
    if (is_forbidden_control(c)) return fail_syntax(pos_, msg::label::kComment, msg::expect::kCommentText);
    ++pos_;
  }
  return true;
}

// Inside arrays: any run of white space, line ends and comments.
bool Parser::skip_blank_and_comments() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (is_ws(c) || c == '\n') {
      ++pos_;
    } else if (c == '\r') {
      if (peek(1) != '\n') return fail_syntax(pos_, msg::label::kNewline, msg::expect::kLineFeed);
      pos_ += 2;
    } else if (c == '#') {
      if (!parse_comment()) return false;
    } else {
      break;
    }
  }
  return true;
}

// Advances over a well-formed UTF-8 sequence at pos_.
bool Parser::check_utf8(std::string_view label) {
  size_t length = utf8_sequence_length(text_, pos_);
  if (length == 0) return fail_syntax(pos_, label, msg::expect::kUtf8);
  pos_ += length;
  return true;
}

bool Parser::parse_header() {
  size_t open = pos_;
  // The two brackets must touch. In `[ [a]]` the first opens a plain header, and parse_key then
  // fails on the second.
  bool array_of_tables = peek(1) == '[';
  pos_ += array_of_tables ? 2 : 1;
  skip_ws();
  size_t first = keys_.size();
  if (!parse_key()) return false;
  if (array_of_tables) {
    if (peek() != ']' || peek(1) != ']') {
      return fail_syntax(pos_, msg::label::kTableHeader, msg::expect::kDotOrDoubleClose);
    }
    pos_ += 2;
  } else {
    if (peek() != ']') return fail_syntax(pos_, msg::label::kTableHeader, msg::expect::kDotOrClose);
    ++pos_;
  }
  Span header{static_cast<uint32_t>(open), static_cast<uint32_t>(pos_)};
  bool opened = open_table(first, array_of_tables, header);
  // open_table is given only the start index, so the parts must stay on keys_ until it returns.
  keys_.resize(first);
  return opened && parse_line_end(msg::label::kTableHeader);
}

// One or more key parts joined by dots, each followed by white space.
bool Parser::parse_key() {
  while (true) {
    KeyPart part;
    size_t begin = pos_;
    char c = peek();
    if (c == '"') {
      if (!parse_basic_string(part.text)) return false;
    } else if (c == '\'') {
      if (!parse_literal_string(part.text)) return false;
    } else if (is_bare_key_char(c)) {
      while (pos_ < text_.size() && is_bare_key_char(text_[pos_])) ++pos_;
      // A bare part refers straight to the text, with no flag in its offset, so nothing is copied.
      part.text = StrRef{static_cast<uint32_t>(begin), static_cast<uint32_t>(pos_ - begin)};
    } else {
      return fail_syntax(pos_, msg::label::kKey, msg::expect::kKey);
    }
    part.span = Span{static_cast<uint32_t>(begin), static_cast<uint32_t>(pos_)};
    keys_.push_back(part);
    skip_ws();
    if (peek() != '.') return true;
    ++pos_;
    skip_ws();
  }
}

bool Parser::parse_keyval(uint32_t table) {
  size_t first = keys_.size();
  if (!parse_key()) return false;
  if (peek() != '=') return fail_syntax(pos_, msg::label::kKey, msg::expect::kDotOrEquals);
  ++pos_;
  skip_ws();
  // Saved and put back so that a nested pair, read while parse_value runs, leaves the range of the
  // outer one as it was.
  size_t saved_begin = value_keys_begin_;
  size_t saved_end = value_keys_end_;
  value_keys_begin_ = first;
  value_keys_end_ = keys_.size();
  Value value;
  bool ok = parse_value(value);
  value_keys_begin_ = saved_begin;
  value_keys_end_ = saved_end;
  // The pair is inserted only once its value has been read, and before the key parts are dropped,
  // as insert_keyval is told just where they start.
  ok = ok && insert_keyval(table, first, value);
  keys_.resize(first);
  return ok;
}

}  // namespace quillon::toml
