/*
 * Runs the start-up reads of the descriptor and the configuration, and tests a profile script on
 * disk, turning the first error of each into a Failure. The two file checks hand their Error to a
 * matching function that sorts it by kind: system error, invalid UTF-8, then shape or syntax. That
 * kind picks the fixed text, which fill completes with the path, and decides how the facts are
 * obtained.
 */
#include "check/checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/utf8.h"
#include "check/messages.h"
#include "config/config_watch.h"
#include "config/load_config.h"
#include "config/mode.h"

namespace quillon::check {
namespace {

namespace text = check_messages;

Failure plain_failure(std::string problem, std::string error) {
  Failure failure{.problem = std::move(problem), .error = std::move(error), .facts = {}};
  // Copied from the member, since the parameter has already been moved from.
  failure.facts.message = failure.error;
  return failure;
}

bool is_shape_message(std::string_view message) {
  for (const std::string_view prefix : text::kShapePrefixes) {
    if (message.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

// Makes a single pass over the pattern, so a "{}" inside an inserted path is not filled again.
// With "{}: {}", "a" and "b" the result is "a: b"; a third "{}" would be copied as it stands.
std::string fill(std::string_view pattern, std::string_view first, std::string_view second) {
  std::string out;
  const std::string_view values[] = {first, second};
  size_t used = 0;
  for (size_t at = 0; at < pattern.size(); ++at) {
    if (pattern.substr(at, 2) == "{}" && used < 2) {
      out += values[used++];
      ++at;
    } else {
      out += pattern[at];
    }
  }
  return out;
}

// The description is moved into the result first, so every later test reads failure.error. Only
// what is neither a system error nor the UTF-8 message goes to the JSON parser of facts.
Failure descriptor_failure(std::string_view path, Error error) {
  Failure failure{.problem = {}, .error = std::move(error.description), .facts = {}};
  const auto errnum = os_error_number(failure.error);
  if (errnum) {
    failure.facts.message = failure.error;
    failure.problem = fill(*errnum == ENOENT ? text::kNoProfile : text::kDescriptorUnreadable, path);
  } else if (failure.error == kInvalidUtf8) {
    failure.facts.message = failure.error;
    failure.problem = fill(text::kDescriptorNotText, path);
  } else {
    failure.facts = json_error_facts(failure.error);
    failure.problem =
        fill(is_shape_message(failure.error) ? text::kDescriptorShape : text::kDescriptorSyntax, path);
  }
  return failure;
}

Failure config_failure(std::string_view path, Error error) {
  Failure failure{.problem = {}, .error = std::move(error.description), .facts = {}};
  const auto errnum = os_error_number(failure.error);
  if (errnum) {
    failure.facts.message = failure.error;
    failure.problem = fill(*errnum == ENOENT ? text::kNoConfig : text::kConfigUnreadable, path);
  } else if (failure.error == kInvalidUtf8) {
    failure.facts.message = failure.error;
    failure.problem = fill(text::kConfigNotText, path);
  } else if (failure.error == kIllegalMode) {
    failure.facts.message = failure.error;
    failure.problem = fill(text::kConfigMode, path);
  } else {
    failure.facts = toml_error_facts(failure.error);
    // The prefix is sought in the extracted message, not in the whole description as for the
    // descriptor, so the facts must be filled first.
    failure.problem =
        fill(is_shape_message(failure.facts.message) ? text::kConfigShape : text::kConfigSyntax, path);
  }
  return failure;
}

Checked<PowerConfig> check_descriptor(const std::string& path) {
  auto power = read_power_config(path.c_str());
  if (!power) return std::unexpected(descriptor_failure(path, std::move(power.error())));
  return std::move(*power);
}

Checked<Config> check_config(const std::string& path) {
  // The watch lives only as long as this if statement: opening it shows whether it can be had, and
  // its error is reported ahead of any from loading.
  if (auto watch = open_config_watch(path.c_str()); !watch) {
    return std::unexpected(config_failure(path, std::move(watch.error().error)));
  }
  auto config = load_config(path.c_str());
  if (!config) return std::unexpected(config_failure(path, std::move(config.error())));
  return std::move(*config);
}

std::optional<std::string> script_path_of(std::string_view entry) {
  if (!entry.starts_with('/')) return std::nullopt;
  // "/a/b.sh -x" gives "/a/b.sh"; without a blank the search yields npos and the whole entry is
  // taken.
  return std::string(entry.substr(0, entry.find_first_of(" \t\n")));
}

std::optional<Failure> check_script(const std::string& path) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) {
    const int errnum = errno;
    // ENOTDIR means that a parent in the path is not a directory, so the script cannot exist there
    // either.
    const bool missing = errnum == ENOENT || errnum == ENOTDIR;
    return plain_failure(fill(missing ? text::kScriptMissing : text::kScriptNotFile, path),
                         os_error(errnum).description);
  }
  if (!S_ISREG(info.st_mode)) {
    // stat succeeded and left no error to quote, so EACCES is used, which is what executing a
    // directory fails with. Links are followed, so one to a regular file passes.
    return plain_failure(fill(text::kScriptNotFile, path), os_error(EACCES).description);
  }
  if (::access(path.c_str(), X_OK) != 0) {
    // Saved before fill builds its string, as allocation may change errno.
    const int errnum = errno;
    return plain_failure(fill(text::kScriptNotExecutable, path), os_error(errnum).description);
  }
  return std::nullopt;
}

}  // namespace quillon::check
