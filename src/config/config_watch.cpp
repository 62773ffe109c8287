#include "config/config_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "base/io.h"
#include "base/sleep.h"
#include "config/messages.h"

namespace quillon {
namespace {

constexpr uint32_t kWatchMask = IN_MODIFY | IN_CLOSE_WRITE;

}  // namespace

std::expected<ConfigWatch, WatchError> open_config_watch(const char* config_path) {
  ConfigWatch watch{UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))};
  if (!watch.instance.valid()) return std::unexpected(WatchError{WatchStep::open_instance, os_error(errno)});
  if (::inotify_add_watch(watch.instance.get(), config_path, kWatchMask) < 0) {
    return std::unexpected(WatchError{WatchStep::add_watch, os_error(errno)});
  }
  return watch;
}

bool config_changed(ConfigWatch& watch) {
  EventBuffer events;  // NOLINT(cppcoreguidelines-pro-type-member-init): only the count is used
  const ssize_t n = ::read(watch.instance.get(), events.data(), events.size());
  // The kernel hands out whole records only, so any bytes at all hold at
  // least one event; which kind does not matter.
  return std::exchange(watch.change_pending, false) || n > 0;
}

Result<> renew_config_watch(ConfigWatch& watch, const char* config_path) {
  bool retried = false;
  for (;;) {
    auto renewed = open_config_watch(config_path);
    if (renewed) {
      // Read only now that the new watch is in place, so that no edit falls
      // between the two instances. While the file was missing no watch saw
      // it come back, whatever it holds now.
      EventBuffer unread;  // NOLINT(cppcoreguidelines-pro-type-member-init)
      renewed->change_pending = retried || ::read(watch.instance.get(), unread.data(), unread.size()) > 0;
      watch = std::move(*renewed);
      return {};
    }
    if (renewed.error().step == WatchStep::open_instance)
      return std::unexpected(std::move(renewed.error().error));
    retried = true;
    sleep_one_second();
    write_best_effort(STDERR_FILENO, config_messages::kWatchRetry);
  }
}

}  // namespace quillon
