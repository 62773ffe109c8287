// toml-test decoder: TOML on standard input, tagged JSON on standard output;
// on a parse error the laid-out message on standard error and status 1.
#include <unistd.h>

#include <string>

#include "base/io.h"
#include "tagged_json.h"
#include "toml/format_error.h"
#include "toml/parser.h"

int main() {
  quillon::MappedBuffer input;
  if (!quillon::read_to_end(STDIN_FILENO, input)) return 2;
  const std::string_view text = input.view();
  auto doc = quillon::toml::parse(text);
  if (!doc) {
    quillon::write_best_effort(STDERR_FILENO, quillon::toml::format_error(text, doc.error()));
    return 1;
  }
  std::string json = quillon::test_support::to_tagged_json(*doc);
  json += '\n';
  return quillon::write_all(STDOUT_FILENO, json) ? 0 : 2;
}
