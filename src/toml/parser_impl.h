// The recursive-descent parser behind toml::parse. Its parts live in
// parser.cpp (document structure), tables.cpp (placing keys),
// values.cpp (arrays, inline tables, dispatch), strings.cpp, numbers.cpp
// and datetime.cpp. Every step returns false once error_ is set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toml/builder.h"
#include "toml/document.h"
#include "toml/error.h"

namespace quillon::toml {

class Parser {
 public:
  Parser(std::string_view text, Document& doc) : text_(text), build_(doc) {}

  bool parse_document();
  TomlError& error() { return error_; }

 private:
  struct KeyPart {
    StrRef text;
    Span span;
  };

  // Cursor.
  bool at_end() const { return pos_ >= text_.size(); }
  char peek(size_t ahead = 0) const { return char_at(pos_ + ahead); }
  char char_at(size_t at) const { return at < text_.size() ? text_[at] : '\0'; }
  void skip_ws();
  bool at_value_end() const;

  // Errors; each returns false.
  bool fail(ErrorKind kind, std::string message, Span span);
  bool fail_syntax(size_t at, std::string_view label, std::string_view expected);
  bool fail_duplicate(const KeyPart& key, size_t first, size_t depth);
  bool fail_extend(size_t first, size_t last, const Value& existing);
  std::string_view type_name(const Value& value) const;

  // Document structure.
  bool parse_line_end(std::string_view label);
  bool parse_comment();
  bool skip_blank_and_comments();
  bool parse_header();
  bool open_table(size_t first, bool array_of_tables, Span header);

  // Keys and key/value pairs.
  bool parse_key();
  bool parse_keyval(uint32_t table);
  bool insert_keyval(uint32_t table, size_t first, const Value& value);

  // Values.
  bool parse_value(Value& out);
  bool parse_array(Value& out);
  bool parse_inline_table(Value& out);
  bool enter_nesting(size_t open);
  bool parse_bool(Value& out);

  // Strings.
  bool parse_basic_string(StrRef& out);
  bool parse_literal_string(StrRef& out);
  bool parse_multiline_basic_string(StrRef& out);
  bool parse_multiline_literal_string(StrRef& out);
  bool parse_multiline_string(StrRef& out, char quote, std::string_view label, std::string_view closing);
  bool decode_escape(std::string& out, bool multiline);
  bool decode_unicode_escape(std::string& out, int digits);
  bool check_utf8(std::string_view label);

  // Numbers and date-times.
  bool parse_number_or_datetime(Value& out);
  bool parse_number(Value& out);
  bool parse_special_float(Value& out);
  bool parse_radix_integer(Value& out, int base);
  bool scan_digits(size_t& at, std::string_view label);
  bool parse_datetime(Value& out);
  bool parse_time(size_t& at, Datetime& when);
  bool read_field(size_t& at, int count, int& value);
  bool expect_char(size_t& at, char c, std::string_view expected);

  std::string_view text_;
  size_t pos_ = 0;
  Builder build_;
  TomlError error_;

  // Key parts of the key/value pairs and headers being read, as a stack:
  // a pair's parts stay put while an inline table in its value pushes and
  // pops its own.
  std::vector<KeyPart> keys_;
  // The keys of the key/value pair whose value is being read; an inline
  // table adds them to path_.
  size_t value_keys_begin_ = 0;
  size_t value_keys_end_ = 0;
  // Keys from the root to the table being filled, for messages.
  std::vector<StrRef> path_;
  uint32_t current_table_ = 0;
  // A number's digits without underscores, kept to reuse its capacity.
  std::string number_text_;
  int depth_ = 0;
};

}  // namespace quillon::toml
