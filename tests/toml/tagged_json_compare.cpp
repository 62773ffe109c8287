/*
 * Parses JSON with a recursive descent reader into a tree that owns its strings, then walks the
 * expected and actual trees in step. An object holding just a string type and a string value is
 * treated as a leaf, and its type picks how the two texts are decoded before they are compared.
 * Reader failures travel up as false and become nullopt. Comparison stops at the first difference
 * and returns a message prefixed with the path built on the way down.
 */
#include "tagged_json_compare.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/utf8.h"

namespace quillon::test_support {
namespace {

// Holds a view, so the text must outlive the reader. Every read step moves pos_ forward, and pos_
// never passes the end of the text.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<Json> read_document() {
    Json value;
    if (!read_value(value)) return std::nullopt;
    skip_ws();
    // Anything but whitespace after the first value fails the whole parse, so "{} x" gives
    // nullopt.
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skip_ws() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  // Skips whitespace even when the character does not match, which is harmless because the next
  // token may have whitespace before it anyway.
  bool eat(char c) {
    skip_ws();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool read_value(Json& out) {
    skip_ws();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      out.kind = Json::Kind::object;
      if (eat('}')) return true;
      do {
        std::string key;
        Json value;
        // read_string expects the quote exactly at pos_, so whitespace after the brace or comma
        // has to go first.
        skip_ws();
        if (!read_string(key) || !eat(':') || !read_value(value)) return false;
        // Both lists grow together, so keys[i] always belongs to values[i]; member() relies on
        // this.
        out.keys.push_back(std::move(key));
        out.values.push_back(std::move(value));
      } while (eat(','));
      return eat('}');
    }
    if (c == '[') {
      ++pos_;
      out.kind = Json::Kind::array;
      if (eat(']')) return true;
      do {
        Json value;
        // After a trailing comma, as in [1,], this meets the bracket, reads an empty literal and
        // fails.
        if (!read_value(value)) return false;
        out.items.push_back(std::move(value));
      } while (eat(','));
      return eat(']');
    }
    if (c == '"') {
      out.kind = Json::Kind::string;
      return read_string(out.text);
    }
    size_t begin = pos_;
    while (pos_ < text_.size() &&
           std::string_view(",]} \n\r\t").find(text_[pos_]) == std::string_view::npos) {
      ++pos_;
    }
    out.kind = Json::Kind::other;
    out.text = std::string(text_.substr(begin, pos_ - begin));
    return pos_ > begin;
  }

  bool read_hex4(uint32_t& code) {
    if (pos_ + 4 > text_.size()) return false;
    // from_chars stops at the first character that is not a hex digit and still reports success,
    // so the end check is what rejects 00g1.
    auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
    if (ec != std::errc{} || end != text_.data() + pos_ + 4) return false;
    pos_ += 4;
    return true;
  }

  // Appends the decoded contents to out, so callers pass an empty string. Returns false on an
  // unknown escape or when the text ends before the closing quote.
  bool read_string(std::string& out) {
    if (pos_ >= text_.size() || text_[pos_] != '"') return false;
    ++pos_;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      char e = text_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t code = 0;
          if (!read_hex4(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            uint32_t low = 0;
            if (!read_hex4(low)) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, code);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// The pointer refers into the object's values and is good only while that object lives unchanged.
// With a repeated key the first one wins.
const Json* member(const Json& object, std::string_view key) {
  for (size_t i = 0; i < object.keys.size(); ++i) {
    if (object.keys[i] == key) return &object.values[i];
  }
  return nullptr;
}

// A real table with keys named type and value is not mistaken for a leaf, because in tagged JSON
// its values are objects or arrays, not strings.
bool is_scalar(const Json& json) {
  if (json.kind != Json::Kind::object || json.keys.size() != 2) return false;
  const Json* type = member(json, "type");
  const Json* value = member(json, "value");
  return type && value && type->kind == Json::Kind::string && value->kind == Json::Kind::string;
}

std::optional<double> float_of(std::string_view text) {
  if (text == "nan" || text == "+nan" || text == "-nan") return std::numeric_limits<double>::quiet_NaN();
  if (text == "inf" || text == "+inf") return std::numeric_limits<double>::infinity();
  if (text == "-inf") return -std::numeric_limits<double>::infinity();
  // from_chars does not accept a leading plus sign, so +1.5 would fail without this.
  if (text.starts_with('+')) text.remove_prefix(1);
  double number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Trailing characters and numbers out of double range, such as 1e999, both give nullopt.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// Date, time, nanoseconds and offset in minutes, whichever are present.
struct Moment {
  // The -1 marks a part that is absent, so a bare date does not equal the same date at midnight.
  int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
  int64_t nanos = 0;
  int offset = 0;
  // Separates a local time from one at offset zero: Z and +00:00 compare equal, but neither equals
  // a text without an offset.
  bool has_offset = false;
  bool operator==(const Moment&) const = default;
};

std::optional<Moment> moment_of(std::string_view text) {
  Moment m;
  auto number = [&](size_t at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + count, out);
    return ec == std::errc{} && end == text.data() + at + count;
  };
  size_t at = 0;
  // A time can also reach ten characters through its fraction, but its fifth character is then a
  // minute digit, as in 07:32:00.5, so the dash identifies a date.
  if (text.size() >= 10 && text[4] == '-') {
    if (!number(0, 4, m.year) || !number(5, 2, m.month) || !number(8, 2, m.day)) return std::nullopt;
    at = 10;
    if (at == text.size()) return m;
    ++at;  // T, t or space
  }
  if (!number(at, 2, m.hour) || !number(at + 3, 2, m.minute) || !number(at + 6, 2, m.second))
    return std::nullopt;
  // The seconds were read up to at + 8, so this cannot step past the end.
  at += 8;
  if (at < text.size() && text[at] == '.') {
    ++at;
    // The first fraction digit is worth 100,000,000 ns, so .5 gives 500,000,000. After nine digits
    // the scale reaches 0 and further digits are dropped.
    int64_t scale = 100'000'000;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
      m.nanos += (text[at] - '0') * scale;
  }
  if (at == text.size()) return m;
  m.has_offset = true;
  if (text[at] == 'Z' || text[at] == 'z') return at + 1 == text.size() ? std::optional(m) : std::nullopt;
  int hours = 0;
  int minutes = 0;
  if (!number(at + 1, 2, hours) || !number(at + 4, 2, minutes)) return std::nullopt;
  // The sign covers hours and minutes together: -05:30 gives -330.
  m.offset = (hours * 60 + minutes) * (text[at] == '-' ? -1 : 1);
  return m;
}

// Both arguments must have passed is_scalar, since the member() results are dereferenced
// unchecked. Types are compared first because the expected type alone decides how both values are
// read.
std::string compare_scalar(const Json& expected, const Json& actual, const std::string& where) {
  const std::string& type = member(expected, "type")->text;
  const std::string& want = member(expected, "value")->text;
  const std::string& got = member(actual, "value")->text;
  if (type != member(actual, "type")->text) {
    return where + ": type " + member(actual, "type")->text + ", expected " + type;
  }
  bool same = false;
  if (type == "integer") {
    int64_t a = 0;
    int64_t b = 0;
    auto ra = std::from_chars(want.data(), want.data() + want.size(), a);
    auto rb = std::from_chars(got.data(), got.data() + got.size(), b);
    same = ra.ec == std::errc{} && rb.ec == std::errc{} && a == b;
  } else if (type == "float") {
    auto a = float_of(want);
    auto b = float_of(got);
    // nan never equals itself under ==, so it needs its own test. Other floats match by value, so
    // 1e2 equals 100.0.
    same = a && b && ((std::isnan(*a) && std::isnan(*b)) || *a == *b);
  } else if (type.starts_with("date") || type.starts_with("time")) {
    auto a = moment_of(want);
    auto b = moment_of(got);
    same = a && b && *a == *b;
  } else {
    same = want == got;
  }
  return same ? "" : where + ": value " + got + ", expected " + want;
}

}  // namespace

std::optional<Json> parse_json(std::string_view text) { return JsonReader(text).read_document(); }

// The path grows with each level: key a, index 2, then key b under an empty start gives .a[2].b.
std::string compare_tagged(const Json& expected, const Json& actual, const std::string& where) {
  if (is_scalar(expected)) {
    if (!is_scalar(actual)) return where + ": not a scalar";
    return compare_scalar(expected, actual, where);
  }
  if (expected.kind != actual.kind) return where + ": different kinds";
  if (expected.kind == Json::Kind::array) {
    if (expected.items.size() != actual.items.size()) return where + ": array length differs";
    for (size_t i = 0; i < expected.items.size(); ++i) {
      std::string diff =
          compare_tagged(expected.items[i], actual.items[i], where + "[" + std::to_string(i) + "]");
      if (!diff.empty()) return diff;
    }
    return "";
  }
  if (expected.kind == Json::Kind::object) {
    // The loop below visits only expected keys, so the count is what reveals an extra key in
    // actual. Keys are looked up by name, so their order does not matter.
    if (expected.keys.size() != actual.keys.size()) return where + ": key count differs";
    for (size_t i = 0; i < expected.keys.size(); ++i) {
      const std::string& key = expected.keys[i];
      const Json* other = member(actual, key);
      if (!other) return (where + ": missing key ").append(key);
      std::string diff = compare_tagged(expected.values[i], *other, (where + '.').append(key));
      if (!diff.empty()) return diff;
    }
    return "";
  }
  return expected.text == actual.text ? "" : where + ": differs";
}

}  // namespace quillon::test_support
