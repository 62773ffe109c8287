/*
 * Builds each message by joining fixed pieces from text::msg with the caller's words. Field names,
 * expectations and datetimes go in as given; describe_string alone quotes and escapes its value.
 */
#include "text/record_messages.h"

#include <initializer_list>

#include "text/quote.h"

namespace quillon::text {
namespace {

// Parts may view temporaries, such as the string from decimal(length), because these live until
// the caller's full expression ends and the result is a copy. Summing the sizes first lets one
// reservation cover every append.
std::string concat(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  for (std::string_view part : parts) out += part;
  return out;
}

}  // namespace

std::string invalid_type(std::string_view found, std::string_view expected) {
  return concat({msg::kInvalidType, found, msg::kExpected, expected});
}

std::string invalid_length(size_t length, std::string_view expected) {
  return concat({msg::kInvalidLength, decimal(length), msg::kExpected, expected});
}

std::string missing_field(std::string_view field) {
  return concat({msg::kMissingField, field, msg::kFieldEnd});
}

std::string duplicate_field(std::string_view field) {
  return concat({msg::kDuplicateField, field, msg::kFieldEnd});
}

std::string describe_string(std::string_view value) {
  return concat({msg::kStringPrefix, quote_for_message(value)});
}

std::string describe_float(double value) {
  return concat({msg::kFloatPrefix, format_float(value), msg::kScalarSuffix});
}

std::string describe_datetime(std::string_view rfc3339) {
  return concat({msg::kDatetimePrefix, rfc3339, msg::kScalarSuffix});
}

}  // namespace quillon::text
