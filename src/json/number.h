// JSON numbers: read into the narrowest of unsigned, signed and double, or
// only checked when skipped.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "json/cursor.h"
#include "json/error.h"

namespace quillon::json {

// Non-negative integers that fit are unsigned, negative ones that fit are
// signed; "-0", fractions, exponents and integers too wide are doubles.
using Number = std::variant<uint64_t, int64_t, double>;

// Starts after the minus sign, if any (negative says whether there was one).
// A double that would be infinite is "number out of range"; one too small
// becomes zero.
JsonResult<Number> read_number(Cursor& cursor, bool negative);

// Starts at the minus sign or the first digit. Checks the grammar only.
JsonResult<> skip_number(Cursor& cursor);

// "integer `N`" or "floating point `X`" (text/record_messages.h).
std::string describe_number(const Number& number);

}  // namespace quillon::json
