/*
 * Turns a parsed document into TomlRaw by walking nested records. One generic reader handles both
 * spellings of a record, table or array, and hands each known field's index and value to a
 * callback, which reads a string, a list or a further record. A false return stops every level at
 * once, with the reason left in error_.
 */
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/schema_messages.h"
#include "config/toml_raw.h"
#include "text/record_messages.h"
#include "toml/describe.h"

namespace quillon {
namespace {

namespace sm = schema_messages;
using toml::Value;

// A record's fields in declaration order, and what its place expects.
struct RecordShape {
  std::string_view expected;
  std::string_view length_expected;
  std::span<const std::string_view> fields;
};

// The positions in these arrays are the field numbers that the callbacks below test, so reordering
// one means changing its callback too.
constexpr std::array<std::string_view, 5> kRootFields = {"global", "powersave", "balance", "performance",
                                                         "fast"};
constexpr std::array<std::string_view, 2> kGlobalFields = {"offscreen_mode", "onscreen_mode"};
constexpr std::array<std::string_view, 1> kListFields = {"list"};

constexpr RecordShape kRootShape{sm::kExpectTomlRaw, sm::kTomlRawLength, kRootFields};
constexpr RecordShape kGlobalShape{sm::kExpectGlobal, sm::kGlobalLength, kGlobalFields};
constexpr RecordShape kListShape{sm::kExpectList, sm::kListLength, kListFields};

// Made for a single reading: path_ and error_ are not reset after a failure.
class RecordReader {
 public:
  explicit RecordReader(const toml::Document& doc) : doc_(doc) {}

  toml::TomlError& error() { return error_; }

  bool read_root(TomlRaw& raw) {
    return read_record(doc_.root(), kRootShape, [&](size_t field, const Value& value) {
      switch (field) {
        case 0:
          return read_global(value, raw.global);
        case 1:
          return read_list(value, raw.powersave);
        case 2:
          return read_list(value, raw.balance);
        case 3:
          return read_list(value, raw.performance);
        default:
          return read_list(value, raw.fast);
      }
    });
  }

 private:
  bool read_global(const Value& value, Global& global) {
    return read_record(value, kGlobalShape, [&](size_t field, const Value& item) {
      // Field 0 is offscreen_mode, so the array form ["powersave", "balance"] sets offscreen to
      // powersave and onscreen to balance.
      return read_string(item, field == 0 ? global.offscreen_mode : global.onscreen_mode);
    });
  }

  bool read_list(const Value& value, List& list) {
    return read_record(value, kListShape, [&](size_t, const Value& item) {
      if (!item.is_array()) return fail_type(item, sm::kExpectSequence);
      // Takes the elements without checking their types; the span refers into the document, which
      // must outlive the result.
      list.list = doc_.items(item);
      return true;
    });
  }

  bool read_string(const Value& value, std::string_view& out) {
    if (!value.is_string()) return fail_type(value, sm::kExpectString);
    out = doc_.string(value);
    return true;
  }

  // read_field(field index, value) reads one known field.
  template <class ReadField>
  bool read_record(const Value& value, const RecordShape& shape, ReadField read_field) {
    if (value.is_table()) return read_table_record(value, shape, read_field);
    if (!value.is_array()) return fail_type(value, shape.expected);
    auto items = doc_.items(value);
    // Values are read before a short array is noticed, so a wrong type in the first item is
    // reported ahead of the missing second. Items beyond the last field are ignored.
    for (size_t field = 0; field < shape.fields.size(); ++field) {
      if (field >= items.size())
        return fail_at(value, text::invalid_length(items.size(), shape.length_expected));
      if (!read_field(field, items[field])) return false;
    }
    return true;
  }

  template <class ReadField>
  bool read_table_record(const Value& table, const RecordShape& shape, ReadField& read_field) {
    // One bit per field index, which limits a record to 32 fields.
    uint32_t seen = 0;
    for (const toml::Member& member : doc_.members(table)) {
      std::string_view key = doc_.key(member);
      size_t field = 0;
      while (field < shape.fields.size() && shape.fields[field] != key) ++field;
      if (field == shape.fields.size()) continue;  // unknown keys are ignored
      uint32_t bit = 1u << field;
      // Reached only for known fields; a repeat of an unknown key has already been skipped.
      if (seen & bit) return fail_at(member.value, text::duplicate_field(key));
      seen |= bit;
      path_.push_back(key);
      // On failure the key stays on path_. By then fail_at has copied the path, and reading ends.
      if (!read_field(field, member.value)) return false;
      path_.pop_back();
    }
    for (size_t field = 0; field < shape.fields.size(); ++field) {
      // Looked for only after all members were read, so a bad value in the table is reported
      // before an absent field. At this point path_ names the table itself.
      if (!(seen & (1u << field))) return fail_at(table, text::missing_field(shape.fields[field]));
    }
    return true;
  }

  bool fail_type(const Value& value, std::string_view expected) {
    return fail_at(value, text::invalid_type(toml::describe_value(doc_, value), expected));
  }

  // At the value's text; for a value without text of its own (the root, a
  // table made by dotted keys or by a deeper header), at its key path.
  bool fail_at(const Value& value, std::string message) {
    error_.kind = toml::ErrorKind::schema;
    error_.message = std::move(message);
    if (value.has_span()) {
      error_.span = value.span();
    } else {
      // For a global table without a span that lacks a field, the path is just "global"; for the
      // root it is empty.
      error_.keys.assign(path_.begin(), path_.end());
    }
    return false;
  }

  const toml::Document& doc_;
  std::vector<std::string_view> path_;
  toml::TomlError error_;
};

}  // namespace

std::expected<TomlRaw, toml::TomlError> read_toml_raw(const toml::Document& doc) {
  TomlRaw raw;
  RecordReader reader(doc);
  if (!reader.read_root(raw)) return std::unexpected(std::move(reader.error()));
  return raw;
}

}  // namespace quillon
