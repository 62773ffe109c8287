// The parser's write access to a Document while it is being built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toml/document.h"

namespace quillon::toml {

// Adds to and changes the tables, arrays and decoded text of a Document that it refers to but does
// not own, so the Document must outlive it. new_table and new_array append a node and return its
// index, by which the other methods address it.
class Builder {
 public:
  explicit Builder(Document& doc) : doc_(doc) {}

  uint32_t new_table(TableKind kind) {
    doc_.tables_.emplace_back();
    doc_.tables_.back().kind = kind;
    return static_cast<uint32_t>(doc_.tables_.size() - 1);
  }
  uint32_t new_array(bool of_tables) {
    doc_.arrays_.emplace_back();
    doc_.arrays_.back().of_tables = of_tables;
    return static_cast<uint32_t>(doc_.arrays_.size() - 1);
  }

  // Index of the member named key in table, or -1.
  int64_t find(uint32_t table, std::string_view key) const { return doc_.find_index(table, key); }
  void add_member(uint32_t table, const Member& member);

  // index must come from a find that did not return -1: cast to size_t, -1 becomes the largest
  // value, far outside members.
  Member& member(uint32_t table, int64_t index) {
    return doc_.tables_[table].members[static_cast<size_t>(index)];
  }
  TableKind kind(uint32_t table) const { return doc_.tables_[table].kind; }
  void set_kind(uint32_t table, TableKind kind) { doc_.tables_[table].kind = kind; }
  // array is an index from new_array, not from new_table: the two are counted separately, each
  // from 0.
  ValueList& items(uint32_t array) { return doc_.arrays_[array].items; }
  bool of_tables(uint32_t array) const { return doc_.arrays_[array].of_tables; }

  std::string& decoded() { return doc_.decoded_; }
  std::string_view view(StrRef ref) const { return doc_.view(ref); }

 private:
  void rebuild_slots(Document::TableNode& node);

  Document& doc_;
};

}  // namespace quillon::toml
