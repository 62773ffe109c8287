#include "config/config_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "config/messages.h"
#include "os/io.h"
#include "os/sleep.h"

namespace quillon {
namespace {

constexpr uint32_t kWatchMask = IN_MODIFY | IN_CLOSE_WRITE;
constexpr size_t kEventHeader = sizeof(inotify_event);

}  // namespace

std::expected<ConfigWatch, WatchError> open_config_watch(const char* config_path) {
  ConfigWatch watch{UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))};
  if (!watch.instance.valid()) return std::unexpected(WatchError{WatchStep::open_instance, os_error(errno)});
  if (::inotify_add_watch(watch.instance.get(), config_path, kWatchMask) < 0) {
    return std::unexpected(WatchError{WatchStep::add_watch, os_error(errno)});
  }
  return watch;
}

bool config_changed(const ConfigWatch& watch, EventBuffer& buffer) {
  buffer.fill(0);
  const ssize_t n = ::read(watch.instance.get(), buffer.data(), buffer.size());
  if (n <= 0) return false;
  size_t records = 0;
  for (size_t offset = 0; offset + kEventHeader <= static_cast<size_t>(n);) {
    inotify_event header{};
    std::memcpy(&header, buffer.data() + offset, kEventHeader);
    offset += kEventHeader + header.len;
    ++records;
  }
  return records > 0;
}

Result<> renew_config_watch(ConfigWatch& watch, const char* config_path) {
  for (;;) {
    auto renewed = open_config_watch(config_path);
    if (renewed) {
      watch = std::move(*renewed);
      return {};
    }
    if (renewed.error().step == WatchStep::open_instance)
      return std::unexpected(std::move(renewed.error().error));
    sleep_one_second();
    write_best_effort(STDERR_FILENO, config_messages::kWatchRetry);
  }
}

}  // namespace quillon
