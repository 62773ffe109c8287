// The one place where EINTR and partial reads and writes are handled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/mapped_buffer.h"

namespace quillon {

// Files are read only when they are regular and no larger than this: far
// above any real one (100,000 packages take 2.5 MB), far below what would
// hurt a phone.
inline constexpr size_t kMaxFileSize = size_t{16} << 20;

// Writes all of data, continuing short writes and repeating interrupted ones.
// A write that accepts zero bytes fails with "failed to write whole buffer".
Result<> write_all(int fd, std::string_view data);

// For messages on standard error: a failure to write one is not worth
// stopping for, and there is nowhere left to report it.
void write_best_effort(int fd, std::string_view data);

// Reads until end of file, appending to out straight into its spare room (a
// full buffer doubles); more than max_size bytes in out fail with "file too
// large".
Result<> read_to_end(int fd, MappedBuffer& out, size_t max_size = kMaxFileSize);

// Reads one chunk (at most capacity bytes) into buffer; repeats on EINTR.
// Returns the number of bytes read, 0 at end of file.
Result<size_t> read_some(int fd, char* buffer, size_t capacity);

// Reads path whole if it is a regular file (a symbolic link to one is
// followed) of at most kMaxFileSize bytes, checked before anything is read
// and again while reading. Anything else is refused without blocking and
// without reading it: "not a regular file" (a FIFO, a device), "file too
// large", or the system's "Is a directory". The text has a mapping of its
// own: a large file read once is given back whole when it is released.
Result<MappedBuffer> read_file(const char* path);

// read_file plus a strict UTF-8 check.
Result<MappedBuffer> read_text_file(const char* path);

}  // namespace quillon
