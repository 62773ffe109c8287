// Writing one JSON document: the objects quillon-check prints for the
// module's web page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::check {

// Appends text as a JSON string literal. Quotation mark, backslash and the
// C0 controls are escaped, so the document stays on one line; ill-formed
// UTF-8 (a package name from the command line, say) becomes U+FFFD, so the
// document is always valid UTF-8.
void append_json_string(std::string& out, std::string_view text);

// Builds a document value by value; commas and colons are its business.
// Keys and values must alternate inside objects: the writer does not check.
class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view text);
  JsonWriter& boolean(bool value);
  JsonWriter& number(int64_t value);
  JsonWriter& null();
  // A number, or null when there is none.
  JsonWriter& number_or_null(std::optional<int64_t> value);

  [[nodiscard]] const std::string& text() const { return out_; }

 private:
  void separate();

  std::string out_;
  bool after_value_ = false;
};

}  // namespace quillon::check
