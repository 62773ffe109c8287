/*
 * Makes a pipe whose two descriptors are owned from the moment they exist.
 */
#include "base/pipe.h"

#include <fcntl.h>

#include <array>
#include <cerrno>

namespace quillon {

Result<Pipe> make_pipe() {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) return fail_os(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

}  // namespace quillon
