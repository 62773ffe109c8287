// Where keys go: the redefinition rules of tables, dotted keys and arrays
// of tables.
#include "toml/messages.h"
#include "toml/parser_impl.h"

namespace quillon::toml {

// The names are for messages only, so the four date and time types share one. Arrays and tables
// are told apart by what the builder recorded for their index, as the Value itself does not know
// how it was written.
std::string_view Parser::type_name(const Value& value) const {
  switch (value.type()) {
    case Type::string:
      return "string";
    case Type::integer:
      return "integer";
    case Type::floating:
      return "float";
    case Type::boolean:
      return "boolean";
    case Type::offset_datetime:
    case Type::local_datetime:
    case Type::local_date:
    case Type::local_time:
      return "datetime";
    case Type::array:
      return build_.of_tables(value.index()) ? "array of tables" : "array";
    case Type::table:
      return build_.kind(value.index()) == TableKind::inline_table ? "inline table" : "table";
  }
  return "value";
}

// key_end: the parts keys_[first, key_end) lead from the table being filled
// (path_) to the table that already holds key.
bool Parser::fail_duplicate(const KeyPart& key, size_t first, size_t key_end) {
  std::string table;
  auto add = [&](StrRef part) {
    if (!table.empty()) table += '.';
    table += build_.view(part);
  };
  // Under the header [a.b], a second c.d = 1 finds path_ holding a and b and the range holding c,
  // so the message names key d in table a.b.c.
  for (StrRef part : path_) add(part);
  for (size_t i = first; i < key_end; ++i) add(keys_[i].text);
  return fail(ErrorKind::duplicate_key, msg::duplicate_key(build_.view(key.text), table), key.span);
}

// last is included, unlike key_end in fail_duplicate: it is the part whose existing value is not
// an extendable table. After x = 1, the pair x.y = 2 fails with both first and last at x, and the
// message names x and "integer".
bool Parser::fail_extend(size_t first, size_t last, const Value& existing) {
  std::string dotted;
  for (size_t i = first; i <= last; ++i) {
    if (i > first) dotted += '.';
    dotted += build_.view(keys_[i].text);
  }
  return fail(ErrorKind::extend_non_table, msg::extend_non_table(dotted, type_name(existing)),
              keys_[last].span);
}

// The pair's parts must be the top of keys_, from first to the end, with at least one part. All
// but the last are walked as tables, with table moving down a level each time; the last one
// receives the value. So a.b.c = 1 in an empty table creates a and b as dotted tables and puts c
// into b.
bool Parser::insert_keyval(uint32_t table, size_t first, const Value& value) {
  size_t last = keys_.size() - 1;
  for (size_t i = first; i < last; ++i) {
    const KeyPart part = keys_[i];
    int64_t found = build_.find(table, build_.view(part.text));
    if (found < 0) {
      uint32_t child = build_.new_table(TableKind::dotted);
      build_.add_member(table, Member{part.text, part.span, Value::make_container(Type::table, child)});
      table = child;
      continue;
    }
    const Value existing = build_.member(table, found).value;
    if (!existing.is_table()) return fail_extend(first, i, existing);
    // Decides whether a dotted key may add to a table that exists. Tables built by dotted keys
    // stay open to further ones, while a table with its own header or written inline is closed to
    // them. After [a.b], the pair b.c = 1 under [a] is therefore refused at b.
    switch (build_.kind(existing.index())) {
      case TableKind::implicit:
        // Once dotted keys have filled it, a header may no longer define it.
        build_.set_kind(existing.index(), TableKind::dotted);
        [[fallthrough]];
      case TableKind::dotted:
        table = existing.index();
        break;
      case TableKind::header:
        return fail_duplicate(part, first, i);
      case TableKind::inline_table:
        return fail_extend(first, i, existing);
    }
  }
  const KeyPart key = keys_[last];
  if (build_.find(table, build_.view(key.text)) >= 0) return fail_duplicate(key, first, last);
  build_.add_member(table, Member{key.text, key.span, value});
  return true;
}

// A header names its table from the root, so the walk starts at table 0 and path_ is rebuilt,
// whatever table was filled before. On success current_table_ and path_ describe the same table.
bool Parser::open_table(size_t first, bool array_of_tables, Span header) {
  path_.clear();
  uint32_t table = 0;
  size_t last = keys_.size() - 1;
  for (size_t i = first; i < last; ++i) {
    const KeyPart part = keys_[i];
    int64_t found = build_.find(table, build_.view(part.text));
    if (found < 0) {
      // Marked implicit so that a later header may still define it: [a.b] followed by [a] is
      // valid.
      uint32_t child = build_.new_table(TableKind::implicit);
      build_.add_member(table, Member{part.text, part.span, Value::make_container(Type::table, child)});
      table = child;
    } else {
      const Value existing = build_.member(table, found).value;
      if (existing.is_table() && build_.kind(existing.index()) != TableKind::inline_table) {
        table = existing.index();
      } else if (existing.is_array() && build_.of_tables(existing.index())) {
        // A header below an array of tables extends its latest element.
        table = build_.items(existing.index()).back().index();
      } else {
        return fail_extend(first, i, existing);
      }
    }
    path_.push_back(part.text);
  }

  const KeyPart key = keys_[last];
  int64_t found = build_.find(table, build_.view(key.text));
  uint32_t opened = 0;
  if (found < 0) {
    opened = build_.new_table(TableKind::header);
    // The span of the header goes to the table it opens. The array around it gets none, since its
    // elements come from several headers.
    Value table_value = Value::make_container(Type::table, opened, header);
    if (array_of_tables) {
      uint32_t array = build_.new_array(true);
      build_.items(array).push_back(table_value);
      build_.add_member(table, Member{key.text, key.span, Value::make_container(Type::array, array)});
    } else {
      build_.add_member(table, Member{key.text, key.span, table_value});
    }
  } else {
    const Value existing = build_.member(table, found).value;
    // Only an implicit table can be defined afterwards, and only once: it turns into a header
    // table here, so a second [a] ends in the duplicate error. Its index is kept, and with it the
    // subtables already inside.
    if (!array_of_tables && existing.is_table() && build_.kind(existing.index()) == TableKind::implicit) {
      opened = existing.index();
      build_.set_kind(opened, TableKind::header);
      // existing is a copy, so the span has to be set through the member itself.
      build_.member(table, found).value.set_span(header);
    } else if (array_of_tables && existing.is_array() && build_.of_tables(existing.index())) {
      // A repeated [[a]] adds a fresh table to the same array. An array written as a value is not
      // of tables and is refused as a duplicate.
      opened = build_.new_table(TableKind::header);
      build_.items(existing.index()).push_back(Value::make_container(Type::table, opened, header));
    } else {
      // The range is empty because path_ already holds every part before the last; passing those
      // parts again would name them twice.
      return fail_duplicate(key, first, first);
    }
  }
  path_.push_back(key.text);
  current_table_ = opened;
  return true;
}

}  // namespace quillon::toml
