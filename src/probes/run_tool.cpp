#include "probes/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "os/io.h"
#include "os/spawn.h"
#include "os/unique_fd.h"
#include "os/utf8.h"

namespace quillon {
namespace {

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

Result<Pipe> make_pipe() {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) return fail_os(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

int64_t monotonic_ms() {
  timespec now{};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// One read's worth from fd into sink. Returns false at end of file or on a
// read error, which also ends the pipe.
bool drain_once(int fd, std::string& sink) {
  auto n = read_append(fd, sink);
  return n && *n != 0;
}

// The same for the tool's standard error, which nobody reads: into a buffer
// on the stack, so that a chatty tool costs no allocation.
bool discard_once(int fd) {
  std::array<char, 4096> chunk;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  auto n = read_some(fd, chunk.data(), chunk.size());
  return n && *n != 0;
}

enum class Drain : uint8_t { finished, timed_out, failed };

// Serves both pipes until both reach end of file, so that a tool filling
// one of them while we wait on the other cannot stall.
Drain drain_pipes(UniqueFd& out, UniqueFd& err, std::string& sink, std::chrono::milliseconds timeout,
                  int& error) {
  const int64_t deadline = monotonic_ms() + timeout.count();
  while (out.valid() || err.valid()) {
    std::array<pollfd, 2> fds = {pollfd{out.get(), POLLIN, 0}, pollfd{err.get(), POLLIN, 0}};
    const int64_t left = deadline - monotonic_ms();
    if (left <= 0) return Drain::timed_out;
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left));
    if (ready < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return Drain::failed;
    }
    if (fds[0].revents != 0 && !drain_once(out.get(), sink)) out.reset();
    if (fds[1].revents != 0 && !discard_once(err.get())) err.reset();
  }
  return Drain::finished;
}

}  // namespace

Result<std::string_view> run_tool(const char* program, char* const* argv, ToolOutput& output,
                                  std::chrono::milliseconds timeout) {
  auto out = make_pipe();
  if (!out) return std::unexpected(std::move(out.error()));
  auto err = make_pipe();
  if (!err) return std::unexpected(std::move(err.error()));

  SpawnRequest request{.program = program,
                       .argv = argv,
                       .envp = environ,
                       .stdin_from_null = true,
                       .stdout_fd = out->write_end.get(),
                       .stderr_fd = err->write_end.get()};
  auto child = spawn_process(request);
  if (!child) return std::unexpected(std::move(child.error()));
  // Only the child may hold the write ends, or we would never see EOF.
  out->write_end.reset();
  err->write_end.reset();

  output.release_if_large();
  output.raw.clear();
  int drain_error = 0;
  const Drain drained = drain_pipes(out->read_end, err->read_end, output.raw, timeout, drain_error);
  if (drained != Drain::finished) ::kill(*child, SIGKILL);
  auto waited = wait_for_exit(*child);
  if (drained == Drain::failed) return fail_os(drain_error);
  if (!waited) return std::unexpected(std::move(waited.error()));

  if (is_valid_utf8(output.raw)) return std::string_view(output.raw);
  decode_utf8_lossy_into(output.raw, output.decoded);
  return std::string_view(output.decoded);
}

}  // namespace quillon
