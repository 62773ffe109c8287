// The soak's profile script: one `call` record (harness/record_line.h) per
// call, appended in a single write (so that scripts running side by side
// never mix their lines): process (its own pid), counter, fds, mode, pid, pkg.
// Its pid orders the calls as the daemon started them, whatever order they
// finish in; the counter is the tick it ran in, which may trail the tick
// that started it. It counts the descriptors it inherited before it opens
// any of its own.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "harness/record_line.h"

namespace {

int inherited_descriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(dir);
  return count - 1;  // the listing's own
}

std::string counter() {
  char text[32] = {};
  const int fd = ::open("/e2e/state/tick", O_RDONLY | O_CLOEXEC);
  const ssize_t n = fd >= 0 ? ::read(fd, text, sizeof text - 1) : -1;
  if (fd >= 0) ::close(fd);
  std::string out(text, n > 0 ? static_cast<size_t>(n) : 0);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "<unset>" : value;
}

}  // namespace

int main(int argc, char** argv) {
  const int descriptors = inherited_descriptors();
  quillon::e2e::Record call{.kind = "call", .fields = {}};
  call.add("process", std::to_string(::getpid()))
      .add("counter", counter())
      .add("fds", std::to_string(descriptors))
      .add("mode", argc > 1 ? argv[argc - 1] : "")
      .add("pid", environment("pid"))
      .add("pkg", environment("pkg"));
  const std::string line = quillon::e2e::format_record(call) + "\n";
  const int fd = ::open("/e2e/soak/calls.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  const bool whole = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return whole ? 0 : 1;
}
