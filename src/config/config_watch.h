// The inotify watch on the configuration file, renewed in every tick so that
// it follows the file when an editor replaces it.
#pragma once

#include <array>
#include <cstdint>
#include <expected>

#include "base/error.h"
#include "base/unique_fd.h"

namespace quillon {

struct ConfigWatch {
  UniqueFd instance;
  // Set by a renewal that may have let an edit go unseen: events unread on
  // the instance it released, or a retry while the file was missing. The
  // next tick reloads as if its read had found an event.
  bool change_pending = false;
};

// Which of the two steps failed: a tick retries only the second.
enum class WatchStep : uint8_t { open_instance, add_watch };

struct WatchError {
  WatchStep step;
  Error error;
};

using EventBuffer = std::array<char, 1024>;

std::expected<ConfigWatch, WatchError> open_config_watch(const char* config_path);

// One non-blocking read of pending events; any event at all counts, and so
// does a change left pending by the last renewal. A failed or empty read is
// no change.
bool config_changed(ConfigWatch& watch);

// Replaces watch with a fresh instance. Adding the watch is retried every
// second, without limit, with a message; only a refused instance is fatal.
// Before the old instance goes, one more non-blocking read of it: events
// that reached it since the tick's read would go with it.
Result<> renew_config_watch(ConfigWatch& watch, const char* config_path);

}  // namespace quillon
