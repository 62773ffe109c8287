#include "base/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>

#include "base/messages.h"
#include "base/unique_fd.h"
#include "base/utf8.h"

namespace quillon {
namespace {

// A read repeated on EINTR: the count, or -1 with the error in `error`.
ssize_t read_once(int fd, char* buffer, size_t capacity, int& error) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, capacity);
    if (n >= 0) return n;
    error = errno;
    if (error != EINTR) return -1;
  }
}

// Why a file with these attributes is not read, if it is not.
std::optional<Error> refusal(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return os_error(EISDIR);
  if (!S_ISREG(info.st_mode)) return Error{std::string(base_messages::kNotRegularFile)};
  if (static_cast<uintmax_t>(info.st_size) > kMaxFileSize)
    return Error{std::string(base_messages::kFileTooLarge)};
  return std::nullopt;
}

}  // namespace

Result<> write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      const int err = errno;
      if (err == EINTR) continue;
      return fail_os(err);
    }
    if (n == 0) return fail(std::string(base_messages::kShortWrite));
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

void write_best_effort(int fd, std::string_view data) {
  if (auto written = write_all(fd, data); !written) return;
}

Result<size_t> read_some(int fd, char* buffer, size_t capacity) {
  int error = 0;
  const ssize_t n = read_once(fd, buffer, capacity, error);
  if (n < 0) return fail_os(error);
  return static_cast<size_t>(n);
}

Result<> read_to_end(int fd, MappedBuffer& out, size_t max_size) {
  // One byte beyond the limit tells a file at the limit from a larger one.
  const size_t limit = max_size + 1;
  for (;;) {
    const std::span<char> room = out.spare_up_to(limit, 1);
    int error = 0;
    const ssize_t n = read_once(fd, room.data(), room.size(), error);
    if (n < 0) return fail_os(error);
    out.commit(static_cast<size_t>(n));
    if (out.size() > max_size) return fail(std::string(base_messages::kFileTooLarge));
    if (n == 0) return {};
  }
}

Result<MappedBuffer> read_file(const char* path) {
  // Looked at before it is opened: opening a device can act on it.
  struct stat info{};
  if (::stat(path, &info) != 0) return fail_os(errno);
  if (auto refused = refusal(info)) return std::unexpected(std::move(*refused));
  // O_NONBLOCK: if a FIFO took the file's place since, the open must not
  // wait for a writer; the second look below refuses it.
  UniqueFd fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return fail_os(errno);
  if (::fstat(fd.get(), &info) != 0) return fail_os(errno);
  if (auto refused = refusal(info)) return std::unexpected(std::move(*refused));
  MappedBuffer text;
  // The content and the read that finds its end, without growing.
  text.reserve(static_cast<size_t>(info.st_size) + 1);
  if (auto read = read_to_end(fd.get(), text); !read) return std::unexpected(std::move(read.error()));
  return text;
}

Result<MappedBuffer> read_text_file(const char* path) {
  auto text = read_file(path);
  if (!text) return text;
  if (!is_valid_utf8(text->view())) return fail(std::string(kInvalidUtf8));
  return text;
}

}  // namespace quillon
