// The descriptor tables: each row a descriptor text and what reading it
// gives. Shared by the reader's unit tests and the end-to-end test that runs
// the daemon and quillon-check over the same rows.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quillon::descriptor_rows {

struct Rejected {
  const char* name;
  std::string text;
  std::string description;
};

struct Accepted {
  const char* name;
  std::string text;
  bool strict;
  bool pedestal;
  std::string entry;
};

// Rows print as their names in test listings.
inline void PrintTo(const Rejected& row, std::ostream* out) { *out << row.name; }
inline void PrintTo(const Accepted& row, std::ostream* out) { *out << row.name; }

const std::vector<Rejected>& rejected_fixed_table();
const std::vector<Rejected>& rejected_shape();
const std::vector<Rejected>& rejected_numbers();
const std::vector<Rejected>& rejected_syntax();
const std::vector<Accepted>& accepted_descriptors();

// Every rejected row of the tables above.
std::vector<Rejected> all_rejected();

}  // namespace quillon::descriptor_rows
