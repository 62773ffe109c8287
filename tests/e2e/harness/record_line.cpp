/*
 * Converts between a Record and its one-line text in both directions. Writing escapes the keys and
 * values but copies the kind as it stands. Reading splits the line into words first and unescapes
 * only afterwards, so an escaped space or '=' can't be taken for a separator. The first fault
 * found ends the parse with a RecordError and no partial record.
 */
#include "harness/record_line.h"

#include <algorithm>

namespace quillon::e2e {
namespace {

bool is_plain(unsigned char byte) { return byte > ' ' && byte <= '~' && byte != '%' && byte != '='; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::expected<std::string, RecordError> unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" at the end gives -1 here, and low then stays -1
    // without reading past the end. In "a%3Db" the digits 3 and 13 give 61, which is '='.
    const int high = i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
    const int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
    if (low < 0) return std::unexpected(RecordError::kBadEscape);
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

Record& Record::add(std::string key, std::string value) {
  fields.emplace_back(std::move(key), std::move(value));
  return *this;
}

std::optional<std::string> Record::get(std::string_view key) const {
  const auto it = std::ranges::find_if(fields, [&](const auto& field) { return field.first == key; });
  return it == fields.end() ? std::nullopt : std::optional(it->second);
}

std::vector<std::string> Record::all(std::string_view key) const {
  std::vector<std::string> values;
  for (const auto& [k, v] : fields)
    if (k == key) values.push_back(v);
  return values;
}

std::string_view record_error_name(RecordError error) {
  switch (error) {
    case RecordError::kEmptyLine:
      return "empty line";
    case RecordError::kNoKind:
      return "no record kind";
    case RecordError::kFieldWithoutEquals:
      return "field without '='";
    case RecordError::kEmptyKey:
      return "field with an empty key";
    case RecordError::kBadEscape:
      return "bad %HH escape";
  }
  return "unknown";
}

std::string escape_record_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Unsigned, because a negative char would shift to a negative index into kHex. A space, 0x20,
    // becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    if (is_plain(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

std::string format_record(const Record& record) {
  // The kind goes in unescaped, so one that holds a space or '=' would not parse back to the same
  // record.
  std::string line = record.kind;
  for (const auto& [key, value] : record.fields)
    line += ' ' + escape_record_text(key) + '=' + escape_record_text(value);
  return line;
}

std::expected<Record, RecordError> parse_record(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  std::vector<std::string_view> words;
  for (size_t begin = 0;;) {
    const size_t end = line.find_first_of(" \t", begin);
    // Every separator ends a word, so two in a row, or one at the end of the line, leave an empty
    // word that later fails as kFieldWithoutEquals.
    words.push_back(line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  if (line.empty()) return std::unexpected(RecordError::kEmptyLine);
  Record record;
  if (words.front().empty() || words.front().find('=') != std::string_view::npos)
    return std::unexpected(RecordError::kNoKind);
  record.kind = words.front();
  for (size_t i = 1; i < words.size(); ++i) {
    // The first '=' splits the word, so a raw second one stays in the value: "a=b=c" reads as key
    // "a" and value "b=c".
    const auto equals = words[i].find('=');
    if (equals == std::string_view::npos) return std::unexpected(RecordError::kFieldWithoutEquals);
    if (equals == 0) return std::unexpected(RecordError::kEmptyKey);
    auto key = unescape(words[i].substr(0, equals));
    auto value = unescape(words[i].substr(equals + 1));
    if (!key || !value) return std::unexpected(RecordError::kBadEscape);
    record.add(std::move(*key), std::move(*value));
  }
  return record;
}

}  // namespace quillon::e2e
