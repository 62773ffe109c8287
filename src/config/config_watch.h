// The inotify watch on the configuration file, renewed in every tick so that
// it follows the file when an editor replaces it.
#pragma once

#include <array>
#include <cstdint>
#include <expected>

#include "os/error.h"
#include "os/unique_fd.h"

namespace quillon {

struct ConfigWatch {
  UniqueFd instance;
};

// Which of the two steps failed: a tick retries only the second.
enum class WatchStep : uint8_t { open_instance, add_watch };

struct WatchError {
  WatchStep step;
  Error error;
};

using EventBuffer = std::array<char, 1024>;

std::expected<ConfigWatch, WatchError> open_config_watch(const char* config_path);

// One non-blocking read of pending events; any event at all counts. A
// failed or empty read is no change.
bool config_changed(const ConfigWatch& watch, EventBuffer& buffer);

// Replaces watch with a fresh instance. Adding the watch is retried every
// second, without limit, with a message; only a refused instance is fatal.
Result<> renew_config_watch(ConfigWatch& watch, const char* config_path);

}  // namespace quillon
