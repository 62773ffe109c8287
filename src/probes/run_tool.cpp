#include "probes/run_tool.h"

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <span>

#include "base/io.h"
#include "base/pipe.h"
#include "base/spawn.h"
#include "base/unique_fd.h"

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;

// Once the bound has passed, what the pipes hold is still taken, but a
// tool that keeps writing cannot keep the daemon reading: no pipe holds
// more than this.
constexpr size_t kLateReadLimit = size_t{1} << 20;

// The least a buffer holds and grows by, so that the reads into it stay
// large: a pipe holds 64 KiB.
constexpr size_t kReadChunk = size_t{64} << 10;

// A child killed at the bound dies at once unless the kernel holds it in
// an uninterruptible wait; then it is left to the end-of-tick reaping.
constexpr std::chrono::seconds kReapAfterKill{1};

// One read's worth from a pipe whose data nobody wants: into a buffer on
// the stack, so that a chatty tool costs no allocation. Returns false at
// end of file or on a read error, which also ends the pipe.
bool discard_once(int fd, size_t& got) {
  std::array<char, 4096> chunk;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  auto n = read_some(fd, chunk.data(), chunk.size());
  if (!n || *n == 0) return false;
  got += *n;
  return true;
}

// The same into sink, up to the output bound; past it, the rest is drained.
// A full sink doubles, so that a large answer takes few reads and fewer
// growths.
bool take_once(int fd, MappedBuffer& sink, size_t& got) {
  if (sink.size() >= kMaxToolOutput) return discard_once(fd, got);
  const std::span<char> room = sink.spare_up_to(kMaxToolOutput, kReadChunk);
  auto n = read_some(fd, room.data(), room.size());
  if (!n || *n == 0) return false;
  sink.commit(*n);
  got += *n;
  return true;
}

enum class Drain : uint8_t { finished, timed_out, failed };

// Serves both pipes until both reach end of file, so that a tool filling
// one of them while we wait on the other cannot stall. From the deadline
// on, the poll no longer waits: what is already there is still taken, so a
// daemon that was stopped past the bound loses nothing that had arrived.
Drain drain_pipes(UniqueFd& out, UniqueFd& err, MappedBuffer& sink, Clock::time_point deadline, int& error) {
  size_t late = 0;
  while (out.valid() || err.valid()) {
    std::array<pollfd, 2> fds = {pollfd{out.get(), POLLIN, 0}, pollfd{err.get(), POLLIN, 0}};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int ready = ::poll(fds.data(), fds.size(), left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return Drain::failed;
    }
    if (ready == 0) {
      if (left <= 0) return Drain::timed_out;
      continue;
    }
    size_t got = 0;
    if (fds[0].revents != 0 && !take_once(out.get(), sink, got)) out.reset();
    if (fds[1].revents != 0 && !discard_once(err.get(), got)) err.reset();
    if (left <= 0) {
      late += got;
      if (late > kLateReadLimit) return Drain::timed_out;
    }
  }
  return Drain::finished;
}

}  // namespace

MappedBuffer& ToolBuffer::begin_run() {
  bytes_.clear();
  if (++window_runs_ >= kWindowRuns) {
    // Never below one read's worth: small answers would regrow it at once.
    const size_t kept = std::max(window_largest_, kReadChunk);
    if (bytes_.capacity() / 4 > kept) bytes_.shrink_to(kept);
    window_runs_ = 0;
    window_largest_ = 0;
  }
  return bytes_;
}

void ToolBuffer::end_run() { window_largest_ = std::max(window_largest_, bytes_.size()); }

Result<std::string_view> run_tool(const char* program, char* const* argv, ToolBuffer& output,
                                  std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  auto out = make_pipe();
  if (!out) return std::unexpected(std::move(out.error()));
  auto err = make_pipe();
  if (!err) return std::unexpected(std::move(err.error()));

  SpawnRequest request{.program = program,
                       .argv = argv,
                       .envp = environ,
                       .stdin_from_null = true,
                       .stdout_fd = out->write_end.get(),
                       .stderr_fd = err->write_end.get(),
                       .own_process_group = true};
  auto child = spawn_process(request);
  if (!child) return std::unexpected(std::move(child.error()));
  // Only the child may hold the write ends, or we would never see EOF.
  out->write_end.reset();
  err->write_end.reset();

  MappedBuffer& raw = output.begin_run();
  // Large reads from the first run on.
  raw.reserve(kReadChunk);
  int drain_error = 0;
  const Drain drained = drain_pipes(out->read_end, err->read_end, raw, deadline, drain_error);
  Result<bool> waited = false;
  if (drained == Drain::finished) waited = wait_for_exit_until(*child, deadline);
  if (waited && !*waited) {
    // The whole group: what the tool started would otherwise live on, and
    // could keep its pipes open for the next run to wait on.
    (void)::kill(-*child, SIGKILL);
    waited = wait_for_exit_until(*child, Clock::now() + kReapAfterKill);
  }
  if (drained == Drain::failed) return fail_os(drain_error);
  if (!waited) return std::unexpected(std::move(waited.error()));

  output.end_run();
  return raw.view();
}

}  // namespace quillon
