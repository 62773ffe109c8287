// The values of a TOML document. A Value is a small, trivially copyable
// record: strings, arrays and tables refer into their Document, which must
// outlive it.
#pragma once

#include <cstdint>

namespace quillon::toml {

enum class Type : uint8_t {
  string,
  integer,
  floating,
  boolean,
  offset_datetime,
  local_datetime,
  local_date,
  local_time,
  array,
  table,
};

// A byte range [begin, end) of the document text.
struct Span {
  uint32_t begin = 0;
  uint32_t end = 0;
};

// The parts of a date-time. Which of them mean something depends on the
// Type: a local date has no time, a local time no date, and only an offset
// date-time has an offset.
struct Datetime {
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint32_t nanosecond = 0;
  int16_t offset_minutes = 0;  // east of UTC
};

// Where a string's bytes live: in the document text when it had no escapes
// (no copy), or in the document's own store of decoded strings.
struct StrRef {
  static constexpr uint32_t kDecoded = 0x8000'0000u;
  uint32_t offset = 0;  // with kDecoded set: into the decoded store
  uint32_t length = 0;
};

class Value {
 public:
  Value() : Value(Type::boolean, Span{}) { has_span_ = false; }

  static Value make_string(StrRef text, Span span) {
    Value v(Type::string, span);
    v.payload_.string = text;
    return v;
  }
  static Value make_integer(int64_t number, Span span) {
    Value v(Type::integer, span);
    v.payload_.integer = number;
    return v;
  }
  static Value make_float(double number, Span span) {
    Value v(Type::floating, span);
    v.payload_.floating = number;
    return v;
  }
  static Value make_boolean(bool flag, Span span) {
    Value v(Type::boolean, span);
    v.payload_.boolean = flag;
    return v;
  }
  static Value make_datetime(Type type, const Datetime& when, Span span) {
    Value v(type, span);
    v.payload_.date = {when.year, when.month, when.day, when.hour, when.minute, when.second};
    v.nanosecond_ = when.nanosecond;
    v.offset_minutes_ = when.offset_minutes;
    return v;
  }
  // Arrays and tables: an index into the document's pools. Tables made
  // implicitly and arrays of tables have no text of their own.
  static Value make_container(Type type, uint32_t index) {
    Value v(type, Span{});
    v.has_span_ = false;
    v.payload_.index = index;
    return v;
  }
  static Value make_container(Type type, uint32_t index, Span span) {
    Value v = make_container(type, index);
    v.span_ = span;
    v.has_span_ = true;
    return v;
  }

  Type type() const { return type_; }
  bool is_string() const { return type_ == Type::string; }
  bool is_array() const { return type_ == Type::array; }
  bool is_table() const { return type_ == Type::table; }
  bool is_datetime() const { return type_ >= Type::offset_datetime && type_ <= Type::local_time; }

  bool has_span() const { return has_span_; }
  Span span() const { return span_; }

  int64_t integer() const { return payload_.integer; }
  double floating() const { return payload_.floating; }
  bool boolean() const { return payload_.boolean; }
  StrRef string_ref() const { return payload_.string; }
  uint32_t index() const { return payload_.index; }
  Datetime datetime() const {
    const auto& d = payload_.date;
    return {d.year, d.month, d.day, d.hour, d.minute, d.second, nanosecond_, offset_minutes_};
  }

  void set_span(Span span) {
    span_ = span;
    has_span_ = true;
  }

 private:
  Value(Type type, Span span) : type_(type), has_span_(true), span_(span) {}

  struct DateFields {
    uint16_t year;
    uint8_t month, day, hour, minute, second;
  };

  Type type_;
  bool has_span_;
  int16_t offset_minutes_ = 0;
  Span span_;
  uint32_t nanosecond_ = 0;
  union Payload {
    int64_t integer;
    double floating;
    bool boolean;
    StrRef string;
    uint32_t index;
    DateFields date;
  } payload_{.integer = 0};
};

// A key of a table with its value. key_span is the text of the key where it
// was first written (its last part, for a dotted key).
struct Member {
  StrRef key;
  Span key_span;
  Value value;
};

}  // namespace quillon::toml
