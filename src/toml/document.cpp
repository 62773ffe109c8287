/*
 * Finds table members by key and keeps the index that makes this fast. Small tables are scanned;
 * once add_member takes a table past the limit, it builds hash slots, which find_index then probes
 * in the order in which they were filled. Slots hold only positions, so the members themselves
 * stay in the order they were added.
 */
#include "toml/document.h"

#include <functional>

#include "toml/builder.h"

namespace quillon::toml {
namespace {

// Tables up to this size are searched linearly, which beats hashing there.
constexpr size_t kLinearSearchLimit = 12;

size_t hash_key(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

Document::Document(std::string_view text) : text_(text), root_(Value::make_container(Type::table, 0)) {
  tables_.emplace_back();
  tables_.back().kind = TableKind::header;
}

// The pointer goes into the members vector, so adding to that table can invalidate it.
const Member* Document::find(const Value& table, std::string_view key) const {
  int64_t index = find_index(table.index(), key);
  if (index < 0) return nullptr;
  return &tables_[table.index()].members[static_cast<size_t>(index)];
}

int64_t Document::find_index(uint32_t table, std::string_view key) const {
  const TableNode& node = tables_[table];
  if (node.slots.empty()) {
    for (size_t i = 0; i < node.members.size(); ++i) {
      if (view(node.members[i].key) == key) return static_cast<int64_t>(i);
    }
    return -1;
  }
  size_t mask = node.slots.size() - 1;
  // Slot counts are powers of two, so the mask wraps the probe around. The search ends because at
  // most half of the slots are in use, which leaves an empty one to meet.
  for (size_t slot = hash_key(key) & mask;; slot = (slot + 1) & mask) {
    uint32_t entry = node.slots[slot];
    if (entry == 0) return -1;
    if (view(node.members[entry - 1].key) == key) return entry - 1;
  }
}

// Does not look for an equal key; if there were two, find_index would return the earlier.
void Builder::add_member(uint32_t table, const Member& member) {
  Document::TableNode& node = doc_.tables_[table];
  node.members.push_back(member);
  if (node.members.size() <= kLinearSearchLimit) return;
  // Keep the slots at most half full.
  if (node.slots.size() < node.members.size() * 2) {
    rebuild_slots(node);
    return;
  }
  size_t mask = node.slots.size() - 1;
  size_t slot = hash_key(view(member.key)) & mask;
  while (node.slots[slot] != 0) slot = (slot + 1) & mask;
  node.slots[slot] = static_cast<uint32_t>(node.members.size());
}

void Builder::rebuild_slots(Document::TableNode& node) {
  // The thirteenth member gives 13 * 4 = 52 and so 64 slots; they serve up to 32 members, and the
  // thirty-third causes a rebuild with 256.
  size_t size = 32;
  while (size < node.members.size() * 4) size *= 2;
  node.slots.assign(size, 0);
  size_t mask = size - 1;
  for (size_t i = 0; i < node.members.size(); ++i) {
    size_t slot = hash_key(view(node.members[i].key)) & mask;
    while (node.slots[slot] != 0) slot = (slot + 1) & mask;
    node.slots[slot] = static_cast<uint32_t>(i + 1);
  }
}

}  // namespace quillon::toml
