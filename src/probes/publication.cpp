#include "probes/publication.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>

#include "base/io.h"
#include "probes/messages.h"

namespace quillon {
namespace {

// Only root writes the publication; everyone may read it.
constexpr mode_t kDirMode = 0755;
constexpr mode_t kFileMode = 0644;

// O_PATH: the directory is only looked at and used to reach its files, so
// whatever was planted in its place is neither opened nor waited for.
constexpr int kDirFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// O_NOFOLLOW: a symbolic link planted in place of the file must not make us
// write its target. O_NONBLOCK: a FIFO planted there must not hang us. No
// O_TRUNC: a file with a second name is refused before it is changed.
constexpr int kFileFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

Result<int> open_dir(PublicationPaths& paths) {
  if (!paths.opened.valid()) {
    UniqueFd dir(::open(paths.dir.c_str(), kDirFlags));
    if (!dir.valid()) return fail_os(errno);
    struct stat info{};
    if (::fstat(dir.get(), &info) != 0) return fail_os(errno);
    // The same description as for a link in place of a file.
    if (S_ISLNK(info.st_mode)) return fail_os(ELOOP);
    if (!S_ISDIR(info.st_mode)) return fail_os(ENOTDIR);
    paths.opened = std::move(dir);
  }
  return paths.opened.get();
}

Result<> write_file(int dir, const char* name, std::string_view content) {
  UniqueFd fd(::openat(dir, name, kFileFlags, kFileMode));
  if (!fd.valid()) return fail_os(errno);
  struct stat info{};
  if (::fstat(fd.get(), &info) != 0) return fail_os(errno);
  if (!S_ISREG(info.st_mode)) return fail(std::string(probe_messages::kNotRegularFile));
  if (info.st_nlink > 1) return fail(std::string(probe_messages::kSeveralLinks));
  // Emptied only when the new content is shorter: otherwise writing over
  // it leaves nothing of the old, and a quiet tick, which writes the same
  // bytes again, costs no further call.
  if (static_cast<uintmax_t>(info.st_size) > content.size() && ::ftruncate(fd.get(), 0) != 0)
    return fail_os(errno);
  return write_all(fd.get(), content);
}

}  // namespace

PublicationPaths publication_paths(std::string_view dir) { return PublicationPaths{std::string(dir), {}}; }

void create_publication_dir(const PublicationPaths& paths) { (void)::mkdir(paths.dir.c_str(), kDirMode); }

Result<> publish_top_app(PublicationPaths& paths, const TopApp& app) {
  auto dir = open_dir(paths);
  if (!dir) return std::unexpected(std::move(dir.error()));
  if (auto written = write_file(*dir, "pkg", app.pkg); !written) return written;
  std::array<char, 16> digits{};
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), app.pid);
  (void)ec;
  return write_file(*dir, "pid", std::string_view(digits.data(), end));
}

}  // namespace quillon
