// quillon-check and the daemon over the same files: for every row of the
// descriptor and configuration tables, the line quillon-check writes is the
// very line the daemon writes when it stops at start-up.
#include <sys/wait.h>

#include <cstdio>

#include "base/utf8.h"
#include "config/config_rows.h"
#include "e2e_test.h"
#include "profile/descriptor_rows.h"

namespace quillon::e2e {
namespace {

struct CheckRun {
  // Stays -1 if the command could not be started or was ended by a signal, which matches neither 0
  // nor 1 in the tests.
  int status = -1;
  std::string err;
};

// quillon-check's standard error, and its exit status.
CheckRun run_check(const std::string& form, const std::filesystem::path& file) {
  CheckRun run;
  // The order of the redirections matters: standard error is first pointed at the pipe, then
  // standard output alone is discarded. Swapped, both would go to /dev/null and err would always
  // be empty.
  const std::string command =
      "'" QUILLON_CHECK_BINARY "' " + form + " '" + file.string() + "' 2>&1 >/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.err.append(buffer, got);
  // pclose waits for the command and returns a wait status, not an exit code, so it has to be
  // unpacked.
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

TEST_F(E2eTest, CheckGivesTheDaemonsLineForEveryDescriptorRow) {
  for (const descriptor_rows::Rejected& row : descriptor_rows::all_rejected()) {
    SCOPED_TRACE(row.name);
    device().write(paths::kDescriptor, row.text);
    // No stop is scripted, since the daemon must end by itself on a rejected descriptor.
    const Result daemon = run(device(), Scenario{});
    const CheckRun check = run_check("--descriptor", device().host_path(paths::kDescriptor));
    // Read from a file, text that is not UTF-8 is refused before parsing.
    const std::string line =
        "Error: " + (is_valid_utf8(row.text) ? row.description : std::string(kInvalidUtf8)) + "\n";
    EXPECT_TRUE(daemon.exit.exited_with(1)) << daemon.exit.text();
    EXPECT_EQ(daemon.stderr_text, line);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, line);
  }
  // Accepted descriptors are given to quillon-check only; the daemon is not run on them here.
  for (const descriptor_rows::Accepted& row : descriptor_rows::accepted_descriptors()) {
    SCOPED_TRACE(row.name);
    device().write(paths::kDescriptor, row.text);
    const CheckRun check = run_check("--descriptor", device().host_path(paths::kDescriptor));
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.err, "");
  }
}

TEST_F(E2eTest, CheckGivesTheDaemonsLineForEveryConfigurationRow) {
  for (const config_rows::ErrorCase& row : config_rows::invalid_configs()) {
    SCOPED_TRACE(row.name);
    device().write(paths::kConfig, row.text);
    const Result daemon = run(device(), Scenario{});
    const CheckRun check = run_check("--config", device().host_path(paths::kConfig));
    // The newline is added to whatever the description ends with, so schema errors, which already
    // end in one, are followed by an empty line, while `illegal Mode` is not.
    const std::string line = "Error: " + row.description + "\n";
    EXPECT_TRUE(daemon.exit.exited_with(1)) << daemon.exit.text();
    EXPECT_EQ(daemon.stderr_text, line);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, line);
  }
  for (const config_rows::ValidCase& row : config_rows::valid_configs()) {
    SCOPED_TRACE(row.name);
    device().write(paths::kConfig, row.text);
    Scenario scenario;
    // A valid configuration does not end the daemon, so the scenario has to stop it after the
    // first tick.
    scenario.stop_after(1);
    const Result daemon = run(device(), scenario);
    const CheckRun check = run_check("--config", device().host_path(paths::kConfig));
    EXPECT_TRUE(daemon.exit.stopped()) << daemon.exit.text() << daemon.stderr_text;
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.err, "");
  }
}

}  // namespace
}  // namespace quillon::e2e
