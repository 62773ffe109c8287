// quillon-check: tells whether the daemon can start on this phone, what is
// wrong with its files if not, and which mode it would choose for an app.

#include <unistd.h>

#include <string_view>
#include <vector>

#include "base/io.h"
#include "base/process_setup.h"
#include "check/forms.h"

int main(int argc, char** argv) {
  quillon::set_up_process();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto options = quillon::check::parse_options(args);
  const quillon::check::Output output =
      options ? quillon::check::run_form(*options, quillon::check::check_paths(options->root))
              : quillon::check::usage_failure(options.error());
  for (const auto& piece : output.pieces) {
    quillon::write_best_effort(piece.to_stderr ? STDERR_FILENO : STDOUT_FILENO, piece.text);
  }
  return output.status;
}
