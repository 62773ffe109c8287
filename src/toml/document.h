// A parsed TOML document: the root table, every key and value with its
// place in the text, and the keys of each table in the order written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toml/value.h"
#include "toml/value_list.h"

namespace quillon::toml {

// How a table came to be; the redefinition rules depend on it.
enum class TableKind : uint8_t {
  implicit,  // only as the parent of a deeper header
  dotted,    // by dotted keys
  header,    // by its own [header] or [[header]]
  inline_table,
};

class Document {
 public:
  // The text is not copied: it must outlive the document.
  explicit Document(std::string_view text);

  const Value& root() const { return root_; }
  std::string_view text() const { return text_; }

  std::span<const Member> members(const Value& table) const { return tables_[table.index()].members; }
  std::span<const Value> items(const Value& array) const { return arrays_[array.index()].items.items(); }
  TableKind table_kind(const Value& table) const { return tables_[table.index()].kind; }
  bool is_array_of_tables(const Value& array) const { return arrays_[array.index()].of_tables; }

  std::string_view string(const Value& value) const { return view(value.string_ref()); }
  std::string_view key(const Member& member) const { return view(member.key); }
  std::string_view view(StrRef ref) const {
    if (ref.offset & StrRef::kDecoded)
      return {decoded_.data() + (ref.offset & ~StrRef::kDecoded), ref.length};
    return {text_.data() + ref.offset, ref.length};
  }

  // The member of table named key, or nullptr.
  const Member* find(const Value& table, std::string_view key) const;

 private:
  friend class Builder;

  struct TableNode {
    std::vector<Member> members;
    // Open-addressed slots holding member index + 1, built once a table
    // grows past a few keys so that big tables do not make parsing
    // quadratic.
    std::vector<uint32_t> slots;
    TableKind kind = TableKind::implicit;
  };
  struct ArrayNode {
    ValueList items;
    bool of_tables = false;
  };

  int64_t find_index(uint32_t table, std::string_view key) const;

  std::string_view text_;
  std::string decoded_;
  std::vector<TableNode> tables_;
  std::vector<ArrayNode> arrays_;
  Value root_;
};

}  // namespace quillon::toml
