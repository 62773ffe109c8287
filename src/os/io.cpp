/*
 * Wraps open, read and write so that callers never see an interrupted read or write. Whole-file
 * reading is layered: read_file opens the descriptor, read_to_end loops over read_append, and that
 * gets its bytes from read_some.
 */
#include "os/io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "os/unique_fd.h"

namespace quillon {

Result<> write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      const int err = errno;
      if (err == EINTR) continue;
      return fail_os(err);
    }
    if (n == 0) return fail(std::string(kShortWrite));
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

void write_best_effort(int fd, std::string_view data) {
  if (auto written = write_all(fd, data); !written) return;
}

Result<size_t> read_some(int fd, char* buffer, size_t capacity) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, capacity);
    if (n >= 0) return static_cast<size_t>(n);
    const int err = errno;
    if (err != EINTR) return fail_os(err);
  }
}

Result<size_t> read_append(int fd, std::string& out, size_t chunk) {
  const size_t old_size = out.size();
  out.resize(old_size + chunk);
  auto n = read_some(fd, out.data() + old_size, chunk);
  // Trims to what arrived: with the default chunk, 100 bytes grow to 4196 and a 20-byte read
  // leaves 120. On error value_or(0) restores the old size.
  out.resize(old_size + n.value_or(0));
  return n;
}

Result<> read_to_end(int fd, std::string& out) {
  for (;;) {
    auto n = read_append(fd, out);
    // Chunks appended before the failure stay in out.
    if (!n) return std::unexpected(std::move(n.error()));
    if (*n == 0) return {};
  }
}

Result<std::string> read_file(const char* path) {
  UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return fail_os(errno);
  std::string text;
  if (auto r = read_to_end(fd.get(), text); !r) return std::unexpected(std::move(r.error()));
  return text;
}

}  // namespace quillon
