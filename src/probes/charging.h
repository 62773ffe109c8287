// Whether the battery is charging, from the power-supply class in sysfs.
#pragma once

#include <string_view>

#include "base/error.h"
#include "base/mapped_buffer.h"

namespace quillon {

// The status text, with Unicode white space trimmed at both ends, is
// exactly "Charging". status must already be valid UTF-8.
bool status_means_charging(std::string_view status);

// Reads the status file afresh; `buffer` is reused between calls. Missing,
// unreadable or ill-formed UTF-8 content is an error.
Result<bool> query_charging(const char* status_path, MappedBuffer& buffer);

}  // namespace quillon
