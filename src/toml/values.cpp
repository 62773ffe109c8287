// Values: dispatch on the first character, arrays and inline tables.
#include "toml/chars.h"
#include "toml/messages.h"
#include "toml/parser.h"
#include "toml/parser_impl.h"

namespace quillon::toml {

// Whether the character at pos_ may follow a number, boolean or date-time.
bool Parser::at_value_end() const {
  // Asks at_end instead of comparing peek with '\0', so a zero byte in the text is not taken for
  // its end. It also keeps the index below in range.
  if (at_end()) return true;
  switch (text_[pos_]) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '#':
    case ',':
    case ']':
    case '}':
      return true;
    default:
      return false;
  }
}

// Arrays, inline tables, booleans and numbers fill out themselves, span included. Strings only
// yield a StrRef and share the code after the switch, where the span also covers the quotes.
bool Parser::parse_value(Value& out) {
  size_t begin = pos_;
  StrRef text;
  switch (peek()) {
    case '"':
      // Two quotes without a third are an empty string, which parse_basic_string returns as a
      // slice of length 0.
      if (peek(1) == '"' && peek(2) == '"') {
        if (!parse_multiline_basic_string(text)) return false;
      } else if (!parse_basic_string(text)) {
        return false;
      }
      break;
    case '\'':
      if (peek(1) == '\'' && peek(2) == '\'') {
        if (!parse_multiline_literal_string(text)) return false;
      } else if (!parse_literal_string(text)) {
        return false;
      }
      break;
    case '[':
      return parse_array(out);
    case '{':
      return parse_inline_table(out);
    case 't':
    case 'f':
      return parse_bool(out);
    default:
      return parse_number_or_datetime(out);
  }
  out = Value::make_string(text, Span{static_cast<uint32_t>(begin), static_cast<uint32_t>(pos_)});
  return true;
}

// The first letter decides which word is expected, so the caller must have seen t or f. A cut-off
// "tru" fails the comparison, and "truely" matches but fails the check for the value's end.
bool Parser::parse_bool(Value& out) {
  size_t begin = pos_;
  bool flag = peek() == 't';
  std::string_view word = flag ? "true" : "false";
  if (text_.substr(pos_, word.size()) != word)
    return fail_syntax(pos_, msg::label::kValue, msg::expect::kValue);
  pos_ += word.size();
  if (!at_value_end()) return fail_syntax(pos_, msg::label::kValue, msg::expect::kValueEnd);
  out = Value::make_boolean(flag, Span{static_cast<uint32_t>(begin), static_cast<uint32_t>(pos_)});
  return true;
}

// Arrays and inline tables share one counter, so mixed nesting adds up: level 128 is accepted and
// 129 refused. Callers count down again only on success, as an error ends the parse.
bool Parser::enter_nesting(size_t open) {
  if (++depth_ <= kMaxDepth) return true;
  auto at = static_cast<uint32_t>(open);
  return fail(ErrorKind::recursion_limit, std::string(msg::kRecursionLimit), Span{at, at + 1});
}

bool Parser::parse_array(Value& out) {
  size_t open = pos_;
  if (!enter_nesting(open)) return false;
  ++pos_;
  uint32_t array = build_.new_array(false);
  while (true) {
    if (!skip_blank_and_comments()) return false;
    // Tested at the top of each round, which admits both the empty array and a trailing comma, as
    // in [1, 2,].
    if (peek() == ']') break;
    if (at_end()) return fail_syntax(pos_, msg::label::kArray, msg::expect::kArrayValue);
    Value item;
    if (!parse_value(item)) return false;
    // The array is looked up by index after the item is parsed, because an item that is itself an
    // array adds to the builder's arrays in the meantime.
    build_.items(array).push_back(item);
    if (!skip_blank_and_comments()) return false;
    if (peek() == ',') {
      ++pos_;
      continue;
    }
    if (peek() == ']') break;
    return fail_syntax(pos_, msg::label::kArray, msg::expect::kArrayNext);
  }
  ++pos_;
  --depth_;
  out = Value::make_container(Type::array, array,
                              Span{static_cast<uint32_t>(open), static_cast<uint32_t>(pos_)});
  return true;
}

bool Parser::parse_inline_table(Value& out) {
  size_t open = pos_;
  if (!enter_nesting(open)) return false;
  ++pos_;
  uint32_t table = build_.new_table(TableKind::inline_table);
  size_t path_mark = path_.size();
  // Extends path_ to name this table in messages: in p = { q = 1, q = 2 } the duplicate q is
  // reported in table p. This comes before the first parse_keyval, since the pairs inside have
  // value keys of their own.
  for (size_t i = value_keys_begin_; i < value_keys_end_; ++i) path_.push_back(keys_[i].text);
  // An inline table stays on one line in TOML 1.0, so only white space is skipped here, not line
  // ends and comments as in parse_array.
  skip_ws();
  if (peek() == '}') {
    ++pos_;
  } else {
    for (bool first = true;; first = false) {
      char c = peek();
      // The end of the text arrives here as '\0' and is refused too, so the loop cannot run on
      // without input.
      if (!is_bare_key_char(c) && c != '"' && c != '\'') {
        // No trailing comma: after one, only a key will do.
        return fail_syntax(pos_, msg::label::kInlineTable,
                           first ? msg::expect::kInlineFirst : msg::expect::kInlineKey);
      }
      if (!parse_keyval(table)) return false;
      skip_ws();
      if (peek() == ',') {
        ++pos_;
        skip_ws();
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        break;
      }
      return fail_syntax(pos_, msg::label::kInlineTable, msg::expect::kInlineNext);
    }
  }
  // Drops the names added above, so the next value in the enclosing table starts from the same
  // path.
  path_.resize(path_mark);
  --depth_;
  out = Value::make_container(Type::table, table,
                              Span{static_cast<uint32_t>(open), static_cast<uint32_t>(pos_)});
  return true;
}

}  // namespace quillon::toml
