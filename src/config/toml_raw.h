// The configuration file as written: the root table, `global` and the four
// package lists, with mode names still text and lists still lists.
#pragma once

#include <expected>
#include <span>
#include <string_view>

#include "toml/document.h"
#include "toml/error.h"

namespace quillon {

struct Global {
  std::string_view offscreen_mode;
  std::string_view onscreen_mode;
};

struct List {
  std::span<const toml::Value> list;  // elements of any type
};

struct TomlRaw {
  Global global;
  List powersave;
  List balance;
  List performance;
  List fast;
};

// Reads the records from a parsed document. Each record is a table (keys
// read in document order, then the absent ones looked for in declaration
// order) or an array of its fields' values in declaration order. The first
// broken rule ends reading; the error is placed at the offending value, or
// names the key path where that value has no text of its own. The result
// refers into doc.
std::expected<TomlRaw, toml::TomlError> read_toml_raw(const toml::Document& doc);

}  // namespace quillon
