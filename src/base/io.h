// The one place where EINTR and partial reads and writes are handled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillon {

// Files are read only when they are regular and no larger than this: far
// above any real one (100,000 packages take 2.5 MB), far below what would
// hurt a phone.
inline constexpr size_t kMaxFileSize = size_t{16} << 20;

// What a buffer that has filled up grows by at least, so that the reads
// into it stay large.
inline constexpr size_t kReadChunk = size_t{64} << 10;

// Writes all of data, continuing short writes and repeating interrupted ones.
// A write that accepts zero bytes fails with "failed to write whole buffer".
Result<> write_all(int fd, std::string_view data);

// For messages on standard error: a failure to write one is not worth
// stopping for, and there is nowhere left to report it.
void write_best_effort(int fd, std::string_view data);

// One read appended to out, straight into its spare capacity (nothing is
// zero-filled first); a full buffer first grows by at least kReadChunk.
// out never grows past max_size bytes, which must exceed out.size().
// Returns the number of bytes read, 0 at end of file.
Result<size_t> read_append(int fd, std::string& out, size_t max_size);

// Reads until end of file, appending to out; more than max_size bytes in
// out fail with "file too large".
Result<> read_to_end(int fd, std::string& out, size_t max_size = kMaxFileSize);

// Reads one chunk (at most capacity bytes) into buffer; repeats on EINTR.
// Returns the number of bytes read, 0 at end of file.
Result<size_t> read_some(int fd, char* buffer, size_t capacity);

// Reads path whole if it is a regular file (a symbolic link to one is
// followed) of at most kMaxFileSize bytes, checked before anything is read
// and again while reading. Anything else is refused without blocking and
// without reading it: "not a regular file" (a FIFO, a device), "file too
// large", or the system's "Is a directory".
Result<std::string> read_file(const char* path);

// read_file plus a strict UTF-8 check.
Result<std::string> read_text_file(const char* path);

}  // namespace quillon
