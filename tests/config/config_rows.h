// The configuration tables: each row a file's text and what reading it
// gives. Shared by the schema's unit tests and the end-to-end test that runs
// the daemon and quillon-check over the same rows.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "config/mode.h"

namespace quillon::config_rows {

struct ValidCase {
  const char* name;
  std::string text;
  Mode onscreen;
  Mode offscreen;
  std::map<std::string, Mode> app_modes;
};

struct ErrorCase {
  const char* name;
  std::string text;
  std::string description;
};

const std::vector<ValidCase>& valid_configs();
// The description of each error, exactly as the schema reader gives it.
const std::vector<ErrorCase>& invalid_configs();

}  // namespace quillon::config_rows
