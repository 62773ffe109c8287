/*
 * Reads and parses the configuration file, once at load and repeatedly on reload. Each reload
 * attempt reads the file afresh, so a half-written file can succeed on a later try.
 */
#include "config/load_config.h"

#include <unistd.h>

#include <cstdint>

#include "base/io.h"
#include "base/sleep.h"
#include "config/messages.h"
#include "config/parse_config.h"

namespace quillon {
namespace {

constexpr int kMaxRetries = 10;

enum class Attempt : uint8_t { loaded, read_failed, parse_failed };

// The error texts are dropped: during a reload only the failed step shows.
Attempt try_load(Config& config, const char* config_path) {
  auto text = read_text_file(config_path);
  if (!text) return Attempt::read_failed;
  auto parsed = parse_config(text->view());
  if (!parsed) return Attempt::parse_failed;
  // The text may go after this: the table holds its own copy of the names.
  config = std::move(*parsed);
  return Attempt::loaded;
}

}  // namespace

Result<Config> load_config(const char* config_path) {
  auto text = read_text_file(config_path);
  if (!text) return std::unexpected(std::move(text.error()));
  return parse_config(text->view());
}

Result<> reload_config(Config& config, const char* config_path) {
  int failures = 0;
  for (;;) {
    const Attempt attempt = try_load(config, config_path);
    if (attempt == Attempt::loaded) return {};
    // The eleventh failure makes the count 11, the first above the limit, and returns before
    // another sleep or message.
    if (++failures > kMaxRetries) return fail(std::string(config_messages::kTooManyRetries));
    sleep_one_second();
    write_best_effort(STDERR_FILENO, attempt == Attempt::read_failed ? config_messages::kReadRetry
                                                                     : config_messages::kParseRetry);
  }
}

}  // namespace quillon
