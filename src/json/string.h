// JSON string bodies: decoded for values the caller keeps, checked only for
// values it skips.
#pragma once

#include <string>

#include "json/cursor.h"
#include "json/error.h"

namespace quillon::json {

// Starts after the opening quote and consumes the closing one. Surrogate
// escapes must come in leading/trailing pairs.
JsonResult<std::string> read_string_body(Cursor& cursor);

// Same grammar, nothing kept. Escaped surrogates are not paired up: skipped
// text is never decoded, so a lone one there does no harm.
JsonResult<> skip_string_body(Cursor& cursor);

}  // namespace quillon::json
