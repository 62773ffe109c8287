// The descriptor's "features" value, mapped while it is read.
#pragma once

#include "json/reader.h"
#include "profile/power_config.h"

namespace quillon {

// {"strict": bool, "pedestal": bool} (other keys skipped) or [strict, pedestal].
json::JsonResult<Features> read_features(json::Reader& reader);

}  // namespace quillon
