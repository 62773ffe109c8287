/*
 * Starts the profile command through a shell and returns once the spawn has succeeded or failed.
 * run_profile_script builds the command line and the "pid" and "pkg" entries, then gathers
 * pointers to them for spawn_process. Those pointers lead into local strings, which must not
 * change or move until that call returns.
 */
#include "profile/profile_script.h"

#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "base/spawn.h"
#include "text/number_text.h"

namespace quillon {
namespace {

bool starts_with_name(const char* entry, std::string_view name) {
  // The character after the name is read only once the prefix matches, so it is at worst the
  // terminating NUL. Testing it for '=' drops "pid=1" but keeps "pidfile=x".
  return std::string_view(entry).starts_with(name) && entry[name.size()] == '=';
}

// The inherited environment, less any "pid" and "pkg", plus our own two.
std::vector<char*> script_environment(std::string& pid_entry, std::string& pkg_entry) {
  size_t inherited = 0;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) ++inherited;
  std::vector<char*> env;
  // Three more than inherited: "pid", "pkg" and the null pointer that ends the list.
  env.reserve(inherited + 3);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (starts_with_name(*entry, "pid") || starts_with_name(*entry, "pkg")) continue;
    env.push_back(*entry);
  }
  env.push_back(pid_entry.data());
  env.push_back(pkg_entry.data());
  env.push_back(nullptr);
  return env;
}

}  // namespace

Result<> run_profile_script(int32_t pid, std::string_view package, Mode mode, const PowerConfig& descriptor,
                            const char* shell) {
  const std::string_view name = mode_name(mode);
  std::string command;
  command.reserve(descriptor.entry.size() + 1 + name.size());
  command += descriptor.entry;
  command += ' ';
  command += name;
  // C strings end at their first NUL, so one inside the command or the package would silently cut
  // it short for the child.
  if (command.find('\0') != std::string::npos || package.find('\0') != std::string_view::npos) {
    return fail(std::string(kNulByte));
  }
  std::string pid_entry = "pid=" + text::decimal(pid);
  std::string pkg_entry;
  pkg_entry.reserve(4 + package.size());
  pkg_entry += "pkg=";
  pkg_entry += package;
  std::vector<char*> env = script_environment(pid_entry, pkg_entry);

  std::string arg0 = "sh";
  std::string arg1 = "-c";
  std::array<char*, 4> argv = {arg0.data(), arg1.data(), command.data(), nullptr};
  SpawnRequest request{.program = shell, .argv = argv.data(), .envp = env.data()};
  auto child = spawn_process(request);
  if (!child) return std::unexpected(std::move(child.error()));
  return {};
}

}  // namespace quillon
