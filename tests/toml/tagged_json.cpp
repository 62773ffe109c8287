/*
 * Walks a parsed document depth first and appends its JSON to one output string that the helpers
 * share. Tables and arrays recurse, while other values become text first and pass through the
 * scalar writer, so numbers and booleans also come out as quoted JSON strings. Nothing is inserted
 * between tokens, and members keep the order in which the document yields them.
 */
#include "tagged_json.h"

#include <charconv>
#include <cmath>

#include "toml/describe.h"

namespace quillon::test_support {
namespace {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// The type is written without escaping, so it must be a plain literal, as it is in each call
// below.
void append_scalar(std::string& out, std::string_view type, std::string_view value) {
  out += "{\"type\":\"";
  out += type;
  out += "\",\"value\":";
  append_json_string(out, value);
  out += '}';
}

std::string float_text(double number) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  char buffer[32];
  // Without a precision, to_chars gives the shortest text that reads back as the same double, at
  // most 24 characters. 1.0 becomes 1, so only the type tag tells it from an integer.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  (void)ec;
  return std::string(buffer, end);
}

void append_value(std::string& out, const toml::Document& doc, const toml::Value& value) {
  using toml::Type;
  switch (value.type()) {
    case Type::table: {
      out += '{';
      bool first = true;
      for (const toml::Member& member : doc.members(value)) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, doc.key(member));
        out += ':';
        append_value(out, doc, member.value);
      }
      out += '}';
      return;
    }
    case Type::array: {
      out += '[';
      bool first = true;
      for (const toml::Value& item : doc.items(value)) {
        if (!first) out += ',';
        first = false;
        append_value(out, doc, item);
      }
      out += ']';
      return;
    }
    case Type::string:
      append_scalar(out, "string", doc.string(value));
      return;
    case Type::integer: {
      char buffer[24];
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.integer());
      (void)ec;
      append_scalar(out, "integer", std::string_view(buffer, static_cast<size_t>(end - buffer)));
      return;
    }
    case Type::floating:
      append_scalar(out, "float", float_text(value.floating()));
      return;
    case Type::boolean:
      append_scalar(out, "bool", value.boolean() ? "true" : "false");
      return;
    case Type::offset_datetime:
      append_scalar(out, "datetime", toml::datetime_text(value));
      return;
    case Type::local_datetime:
      append_scalar(out, "datetime-local", toml::datetime_text(value));
      return;
    case Type::local_date:
      append_scalar(out, "date-local", toml::datetime_text(value));
      return;
    case Type::local_time:
      append_scalar(out, "time-local", toml::datetime_text(value));
      return;
  }
}

}  // namespace

std::string to_tagged_json(const toml::Document& doc) {
  std::string out;
  append_value(out, doc, doc.root());
  return out;
}

}  // namespace quillon::test_support
