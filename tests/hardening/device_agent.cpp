/*
 * Runs a reaction on a background thread when watched files of the simulated device are read or
 * written. The constructor adds the watches, takes a baseline of the tick counter and the stderr
 * size, and only then starts the thread, whose loop turns inotify events into handle() calls.
 * Setup and thread errors are not thrown but kept in one string, which the caller learns of only
 * through stop().
 */
#include "device_agent.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "harness/device_paths.h"
#include "harness/records.h"

namespace fs = std::filesystem;

namespace quillon::hardening {
namespace {

// A file that is missing or cannot be examined counts as empty, so the first bytes of a stderr
// created later register as growth.
uintmax_t size_of(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace

DeviceAgent::DeviceAgent(const e2e::Device& device, Reaction react)
    : device_(device),
      react_(std::move(react)),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!inotify_.valid() || !stop_.valid()) {
    failure_ = std::string("agent: ") + std::strerror(errno);
    return;
  }
  // Reports closes of read-only opens, so a reaction that rewrites the file through write_in_place
  // is not counted as a read.
  config_wd_ = ::inotify_add_watch(inotify_.get(), device_.host_path(e2e::paths::kConfigDir).c_str(),
                                   IN_CLOSE_NOWRITE);
  state_wd_ = ::inotify_add_watch(inotify_.get(), device_.host_path(e2e::paths::kState).c_str(),
                                  IN_CLOSE_WRITE | IN_MOVED_TO);
  output_wd_ = ::inotify_add_watch(inotify_.get(), device_.output_dir().c_str(), IN_MODIFY);
  if (config_wd_ < 0 || state_wd_ < 0 || output_wd_ < 0) {
    failure_ = std::string("agent: inotify_add_watch: ") + std::strerror(errno);
    return;
  }
  // Read after the watches exist, so a tick written in between still raises an event and is not
  // missed.
  const std::string counter =
      e2e::read_host_file(device_.host_path(std::string(e2e::paths::kState) + "/tick"));
  tick_ = std::strtoll(counter.c_str(), nullptr, 10);
  stderr_size_ = size_of(device_.output_dir() / "stderr");
  thread_ = std::thread([this] { watch_loop(); });
}

DeviceAgent::~DeviceAgent() { (void)stop(); }

std::string DeviceAgent::stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    (void)!::write(stop_.get(), &one, sizeof one);
    // Join before locking: the thread may need the mutex to record a failure on its way out.
    thread_.join();
  }
  const std::lock_guard lock(mutex_);
  return failure_;
}

void DeviceAgent::watch_loop() {
  alignas(inotify_event) std::array<char, 8192> buffer;
  for (;;) {
    std::array<pollfd, 2> fds = {pollfd{inotify_.get(), POLLIN, 0}, pollfd{stop_.get(), POLLIN, 0}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      const std::lock_guard lock(mutex_);
      failure_ = std::string("agent: poll: ") + std::strerror(errno);
      return;
    }
    if (fds[1].revents != 0) return;
    const ssize_t length = ::read(inotify_.get(), buffer.data(), buffer.size());
    for (ssize_t at = 0; at < length;) {
      inotify_event event{};
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        const std::lock_guard lock(mutex_);
        failure_ = "agent: inotify queue overflow, events lost";
        continue;
      }
      if (event.len == 0) continue;
      const std::string dir = event.wd == config_wd_ ? "config" : event.wd == state_wd_ ? "state" : "output";
      // An exception leaving the thread function would end the process, so a throwing reaction is
      // recorded and watching goes on.
      try {
        handle(dir, name);
      } catch (const std::exception& error) {
        const std::lock_guard lock(mutex_);
        failure_ = std::string("agent: ") + error.what();
      }
    }
  }
}

// Runs on the watch thread alone, so the counters need no lock. Two config reads after tick 3
// arrive with tick 3 and counts 1 and 2; the next counter write resets the counts.
void DeviceAgent::handle(const std::string& dir, const std::string& name) {
  if (dir == "state" && name == "tick") {
    const std::string counter =
        e2e::read_host_file(device_.host_path(std::string(e2e::paths::kState) + "/tick"));
    tick_ = std::strtoll(counter.c_str(), nullptr, 10);
    reads_ = 0;
    messages_ = 0;
    // Messages already written belong to earlier ticks.
    stderr_size_ = size_of(device_.output_dir() / "stderr");
  } else if (dir == "config" && name == "config.toml") {
    react_({AgentEvent::Kind::config_read, tick_, ++reads_});
  } else if (dir == "output" && name == "stderr") {
    const uintmax_t size = size_of(device_.output_dir() / "stderr");
    // If stderr grows from 0 to 40 to 80 before the first event is handled, that event already
    // sees 80 and the second finds no growth, so one reaction runs.
    if (size <= stderr_size_) return;
    stderr_size_ = size;
    react_({AgentEvent::Kind::stderr_grew, tick_, ++messages_});
  }
}

// Rewrites the existing file, so a concurrent reader may find it empty or partly written.
void write_in_place(const std::string& host_path, const std::string& content, bool append) {
  const int fd =
      ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  if (fd < 0) throw std::runtime_error("open " + host_path + ": " + std::strerror(errno));
  const ssize_t n = ::write(fd, content.data(), content.size());
  ::close(fd);
  if (n != static_cast<ssize_t>(content.size())) throw std::runtime_error("short write to " + host_path);
}

// A reader opening the path gets the old content or the new, not a mix. Both paths must be on one
// filesystem, or the rename fails.
void write_by_rename(const std::string& host_path, const std::string& temporary, const std::string& content) {
  write_in_place(temporary, content);
  if (::rename(temporary.c_str(), host_path.c_str()) != 0)
    throw std::runtime_error("rename onto " + host_path + ": " + std::strerror(errno));
}

}  // namespace quillon::hardening
