// The one place where EINTR and partial reads and writes are handled.
#pragma once

#include <string>
#include <string_view>

#include "os/error.h"

namespace quillon {

inline constexpr std::string_view kShortWrite = "failed to write whole buffer";

// Writes all of data, continuing short writes and repeating interrupted ones.
// A write that accepts zero bytes fails with kShortWrite.
Result<> write_all(int fd, std::string_view data);

// For messages on standard error: a failure to write one is not worth
// stopping for, and there is nowhere left to report it.
void write_best_effort(int fd, std::string_view data);

// One read of at most `chunk` bytes, appended to out. Returns the number of
// bytes read, 0 at end of file.
Result<size_t> read_append(int fd, std::string& out, size_t chunk = 4096);

// Reads until end of file, appending to out.
Result<> read_to_end(int fd, std::string& out);

// Reads one chunk (at most capacity bytes) into buffer; repeats on EINTR.
// Returns the number of bytes read, 0 at end of file.
Result<size_t> read_some(int fd, char* buffer, size_t capacity);

// Opens path read-only (close-on-exec) and reads it whole.
Result<std::string> read_file(const char* path);

}  // namespace quillon
