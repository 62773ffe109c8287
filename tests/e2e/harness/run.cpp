#include "harness/run.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "harness/device.h"
#include "harness/device_paths.h"
#include "harness/error.h"
#include "harness/records.h"
#include "harness/scenario.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace quillon::e2e {
namespace {

constexpr auto kPollInterval = 5ms;
constexpr long kDefaultDivisor = 10;

long time_divisor() {
  const char* text = std::getenv("QUILLON_E2E_TIME_DIVISOR");
  const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  return value > 0 ? value : kDefaultDivisor;
}

long clock_ticks_since_boot() {
  timespec now{};
  (void)::clock_gettime(CLOCK_BOOTTIME, &now);
  const long hz = ::sysconf(_SC_CLK_TCK);
  return now.tv_sec * hz + now.tv_nsec / (1'000'000'000L / hz);
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Every disposition back to the default, also those of the two real-time
// signals that the C library keeps for itself and refuses to touch (a
// runner may have left them ignored, and ignored signals survive exec).
void reset_all_signals() {
  struct KernelSigaction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
  } action{SIG_DFL, 0, nullptr, 0};
  for (int sig = 1; sig < NSIG; ++sig) ::syscall(SYS_rt_sigaction, sig, &action, nullptr, sizeof action.mask);
}

// In the child, between fork and exec: a clean process (own process group,
// default signals, empty mask, umask 0 so that the daemon's creation modes
// show unaltered) unless the launch asks for blocked or ignored signals or a
// memory limit, the chosen standard streams, the device as its root.
[[noreturn]] void become_daemon(const std::string& root, int out_fd, int err_fd, const Launch& launch,
                                std::vector<char*>& argv, std::vector<char*>& envp) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  reset_all_signals();
  for (const int sig : launch.ignored_signals) (void)::signal(sig, SIG_IGN);
  sigset_t mask;
  sigemptyset(&mask);
  for (const int sig : launch.blocked_signals) sigaddset(&mask, sig);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (launch.address_space_limit > 0) {
    const rlimit limit{launch.address_space_limit, launch.address_space_limit};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  ::umask(0);
  const Stdio stdio = launch.stdio;
  // Inheritable: it may itself be descriptor 0. close_range() below closes
  // it when it is not.
  const int null_fd = ::open("/dev/null", O_RDONLY);  // NOLINT(android-cloexec-open)
  ::dup2(null_fd, 0);
  ::dup2(out_fd, 1);
  ::dup2(err_fd, 2);
  if (::chroot(root.c_str()) != 0 || ::chdir(std::string(paths::kWorkingDir).c_str()) != 0) {
    ::dprintf(2, "harness: cannot enter the device root %s\n", root.c_str());
    ::_exit(126);
  }
  ::close_range(3, ~0U, 0);
  if (stdio == Stdio::kStderrClosed || stdio == Stdio::kAllClosed) ::close(2);
  if (stdio == Stdio::kAllClosed) {
    ::close(0);
    ::close(1);
  }
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

}  // namespace

DaemonRun::DaemonRun(Device& device, const Scenario& scenario, const Launch& launch)
    : device_(device), accelerated_(device.binary().accelerable && !launch.real_speed) {
  device_.install(scenario);
  device_.install_daemon();

  std::vector<std::string> argv;
  if (!device_.binary().emulator.empty()) argv.emplace_back(paths::kEmulator);
  argv.emplace_back(paths::kDaemon);
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  // "pid" and "pkg" stand in the daemon's environment already: the scripts
  // must see the daemon's values instead, once each.
  std::vector<std::string> envp = {"PATH=" + launch.path, "E2E_INHERITED=yes", "pid=stale", "pkg=stale"};
  if (const char* ubsan = std::getenv("UBSAN_OPTIONS")) envp.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
  const long divisor = time_divisor();
  if (accelerated_) {
    envp.push_back("LD_PRELOAD=" + std::string(paths::kShim));
    envp.push_back("QUILLON_E2E_TIME_DIVISOR=" + std::to_string(divisor));
    // A sanitizer build wants its runtime loaded first; the shim comes before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    envp.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                   "verify_asan_link_order=0");
  }

  if (launch.watch_publication) {
    if (!device_.exists(paths::kPublicationDir)) device_.make_dir(paths::kPublicationDir, 0755);
    publication_watch_ = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!publication_watch_.valid() ||
        ::inotify_add_watch(publication_watch_.get(), device_.host_path(paths::kPublicationDir).c_str(),
                            IN_CLOSE_WRITE) < 0)
      throw_os("watching the publication directory", errno);
  }

  const fs::path out = device_.output_dir();
  const UniqueFd out_fd(::open((out / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  UniqueFd err_fd(::open((out / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!out_fd.valid() || !err_fd.valid()) throw_os("opening the capture files", errno);
  if (launch.stdio == Stdio::kStderrBrokenPipe) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw_os("pipe", errno);
    ::close(ends[0]);
    err_fd = UniqueFd(ends[1]);
  }

  const int ticks = scenario.last_tick().value_or(20) + 12;  // and room for a reload's retries
  const auto tick =
      accelerated_ ? std::chrono::milliseconds(1000 / divisor) : std::chrono::milliseconds(1000);
  deadline_ =
      std::chrono::steady_clock::now() +
      (launch.timeout.count() > 0 ? std::chrono::duration_cast<std::chrono::milliseconds>(launch.timeout)
                                  : 30s + 2 * ticks * tick);

  const std::string root = device_.host_path("/").string();
  auto argv_pointers = pointers(argv);
  auto envp_pointers = pointers(envp);
  pid_ = ::fork();
  if (pid_ < 0) throw_os("fork", errno);
  if (pid_ == 0) become_daemon(root, out_fd.get(), err_fd.get(), launch, argv_pointers, envp_pointers);
  ::setpgid(pid_, pid_);  // also here, so that the group exists before anyone signals it
}

DaemonRun::~DaemonRun() {
  if (pid_ > 0 && !reaped_) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }
}

bool DaemonRun::reap_daemon() {
  if (reaped_) return true;
  if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
    reaped_ = true;
    exit_time_ = clock_ticks_since_boot();
  }
  return reaped_;
}

bool DaemonRun::wait_for_stderr(std::string_view text, int count, std::chrono::seconds timeout) {
  const auto until = std::min(deadline_, std::chrono::steady_clock::now() + timeout);
  const fs::path path = device_.output_dir() / "stderr";
  while (std::chrono::steady_clock::now() < until) {
    const std::string seen = read_host_file(path);
    int found = 0;
    for (size_t at = seen.find(text); at != std::string::npos; at = seen.find(text, at + text.size()))
      ++found;
    if (found >= count) return true;
    if (reap_daemon()) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return false;
}

int DaemonRun::ticks_begun() const {
  return std::atoi(read_host_file(device_.host_path(std::string(paths::kState) + "/tick")).c_str());
}

// The scripts the daemon started may outlive it; they are ours to reap (the
// test process is their subreaper). A few seconds for them to finish their
// records, then whatever is left of the group goes.
void DaemonRun::drain_descendants() {
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
    if (pid < 0) return;  // no children left
    if (pid == 0) std::this_thread::sleep_for(kPollInterval);
  }
  ::kill(-pid_, SIGKILL);
  const auto last = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < last && ::waitpid(-1, nullptr, WNOHANG) >= 0)
    std::this_thread::sleep_for(kPollInterval);
}

Result DaemonRun::finish() {
  bool timed_out = false;
  while (!reap_daemon()) {
    if (std::chrono::steady_clock::now() >= deadline_) {
      timed_out = true;
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      reaped_ = true;
      exit_time_ = clock_ticks_since_boot();
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  drain_descendants();

  Result result = read_records(device_);
  result.daemon_pid = pid_;
  result.exit_time = exit_time_;
  const bool stopped = device_.exists(std::string(paths::kState) + "/stopped");
  if (timed_out) {
    result.exit = {Exit::Kind::kTimedOut, 0};
  } else if (WIFEXITED(status_)) {
    result.exit = {Exit::Kind::kExited, WEXITSTATUS(status_)};
  } else if (WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL && stopped) {
    result.exit = {Exit::Kind::kStopped, SIGKILL};
  } else {
    result.exit = {Exit::Kind::kSignaled, WTERMSIG(status_)};
  }
  result.stdout_text = read_host_file(device_.output_dir() / "stdout");
  result.stderr_text = read_host_file(device_.output_dir() / "stderr");
  result.publication_writes = publication_writes();
  return result;
}

const std::string& DaemonRun::publication_writes() {
  if (publication_watch_.valid()) {
    const std::string more = read_publication_writes(publication_watch_.get());
    if (!more.empty()) publication_writes_ += (publication_writes_.empty() ? "" : " ") + more;
  }
  return publication_writes_;
}

Result run(Device& device, const Scenario& scenario, const Launch& launch) {
  DaemonRun running(device, scenario, launch);
  return running.finish();
}

}  // namespace quillon::e2e
