/*
 * Reads the status file into the caller's buffer, checks that it is UTF-8, and compares the
 * trimmed text with one word.
 */
#include "probes/charging.h"

#include <fcntl.h>

#include <cerrno>

#include "base/io.h"
#include "base/unique_fd.h"
#include "base/utf8.h"

namespace quillon {

// "Charging\n" gives true; "Not charging" and "Full" give false.
bool status_means_charging(std::string_view status) { return trim_white_space(status) == "Charging"; }

Result<bool> query_charging(const char* status_path, MappedBuffer& buffer) {
  UniqueFd fd(::open(status_path, O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return fail_os(errno);
  buffer.clear();
  if (auto read = read_to_end(fd.get(), buffer); !read) return std::unexpected(std::move(read.error()));
  if (!is_valid_utf8(buffer.view())) return fail(std::string(kInvalidUtf8));
  return status_means_charging(buffer.view());
}

}  // namespace quillon
