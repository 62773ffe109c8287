#include "probes/publication.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <charconv>

#include "os/io.h"
#include "os/unique_fd.h"

namespace quillon {
namespace {

// Only root writes the publication; everyone may read it.
constexpr mode_t kDirMode = 0755;
constexpr mode_t kFileMode = 0644;

// O_NOFOLLOW: a symbolic link planted in place of the file must not make us
// truncate its target. O_NONBLOCK: a FIFO planted there must not hang us.
constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

Result<> write_file(const std::string& path, std::string_view content) {
  UniqueFd fd(::open(path.c_str(), kOpenFlags, kFileMode));
  if (!fd.valid()) return fail_os(errno);
  struct stat info{};
  if (::fstat(fd.get(), &info) != 0) return fail_os(errno);
  if (!S_ISREG(info.st_mode)) return fail(std::string(kNotRegularFile));
  return write_all(fd.get(), content);
}

}  // namespace

PublicationPaths publication_paths(std::string_view dir) {
  PublicationPaths paths{std::string(dir), std::string(dir), std::string(dir)};
  paths.pkg += "/pkg";
  paths.pid += "/pid";
  return paths;
}

void create_publication_dir(const PublicationPaths& paths) { (void)::mkdir(paths.dir.c_str(), kDirMode); }

Result<> publish_top_app(const PublicationPaths& paths, const TopApp& app) {
  if (auto written = write_file(paths.pkg, app.pkg); !written) return written;
  std::array<char, 16> digits{};
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), app.pid);
  (void)ec;
  return write_file(paths.pid, std::string_view(digits.data(), end));
}

}  // namespace quillon
