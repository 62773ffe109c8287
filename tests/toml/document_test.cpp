// The document model: places of keys and values, key order, lookups, and
// the short descriptions used in messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toml/describe.h"
#include "toml/parser.h"

namespace quillon::toml {
namespace {

std::string_view slice(std::string_view text, Span span) {
  return text.substr(span.begin, span.end - span.begin);
}

std::vector<std::string> keys_of(const Document& doc, const Value& table) {
  std::vector<std::string> keys;
  for (const Member& member : doc.members(table)) keys.emplace_back(doc.key(member));
  return keys;
}

TEST(TomlDocument, KeepsPlacesAndDocumentOrder) {
  std::string_view text =
      "zeta = 'z'\n"
      "[t.inner]\n"
      "x = [1, {y = 2}]\n"
      "[t]\n"
      "alpha = 1979-05-27\n"
      "[[aot]]\n"
      "\"quoted key\" = true\n"
      "dotted.key = 1.5\n";
  auto doc = parse(text);
  ASSERT_TRUE(doc) << doc.error().message;
  const Value& root = doc->root();
  EXPECT_FALSE(root.has_span());
  EXPECT_EQ(keys_of(*doc, root), (std::vector<std::string>{"zeta", "t", "aot"}));

  const Member* zeta = doc->find(root, "zeta");
  ASSERT_TRUE(zeta);
  EXPECT_EQ(slice(text, zeta->key_span), "zeta");
  EXPECT_EQ(slice(text, zeta->value.span()), "'z'");

  // t was first made as a parent of [t.inner], then got its own header.
  const Member* t = doc->find(root, "t");
  ASSERT_TRUE(t && t->value.has_span());
  EXPECT_EQ(slice(text, t->value.span()), "[t]");
  EXPECT_EQ(keys_of(*doc, t->value), (std::vector<std::string>{"inner", "alpha"}));

  const Value& x = doc->find(doc->find(t->value, "inner")->value, "x")->value;
  EXPECT_EQ(slice(text, x.span()), "[1, {y = 2}]");
  EXPECT_EQ(slice(text, doc->items(x)[1].span()), "{y = 2}");
  EXPECT_EQ(doc->table_kind(doc->items(x)[1]), TableKind::inline_table);

  // An array of tables has no text of its own; its tables have their header.
  const Value& aot = doc->find(root, "aot")->value;
  EXPECT_TRUE(doc->is_array_of_tables(aot));
  EXPECT_FALSE(aot.has_span());
  const Value& element = doc->items(aot)[0];
  EXPECT_EQ(slice(text, element.span()), "[[aot]]");
  const Member* quoted = doc->find(element, "quoted key");
  ASSERT_TRUE(quoted);
  EXPECT_EQ(slice(text, quoted->key_span), "\"quoted key\"");

  // A table made by dotted keys has no text of its own either.
  const Value& dotted = doc->find(element, "dotted")->value;
  EXPECT_FALSE(dotted.has_span());
}

TEST(TomlDocument, BigTablesFindEveryKeyAndCatchDuplicates) {
  // Past a dozen keys lookups go through a hash index; the corpus never
  // gets there.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "key" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  auto doc = parse(text);
  ASSERT_TRUE(doc);
  for (int i = 0; i < 2000; i += 37) {
    const Member* member = doc->find(doc->root(), "key" + std::to_string(i));
    ASSERT_TRUE(member) << i;
    EXPECT_EQ(member->value.integer(), i);
  }
  EXPECT_FALSE(doc->find(doc->root(), "key2000"));

  auto dup = parse(text + "key1234 = 0\n");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().message, "duplicate key `key1234` in document root");
}

// Lists grow on the heap while small and in a mapping of their own once
// they outgrow a page; the items must come through every step, also with
// other lists growing between them (nested arrays, an array of tables).
TEST(TomlDocument, LongListsKeepEveryItemInOrder) {
  for (const int length : {0, 1, 4, 5, 170, 171, 172, 341, 342, 1000, 100'000}) {
    SCOPED_TRACE(length);
    std::string text = "list = [";
    for (int i = 0; i < length; ++i) text += std::to_string(i) + ", [" + std::to_string(-i) + "], ";
    text += "]\n";
    for (int i = 0; i < length; ++i) text += "[[aot]]\nn = " + std::to_string(i) + "\n";
    auto doc = parse(text);
    ASSERT_TRUE(doc) << doc.error().message;
    const auto items = doc->items(doc->find(doc->root(), "list")->value);
    ASSERT_EQ(items.size(), 2u * length);
    int wrong = 0;
    for (int i = 0; i < length; ++i) {
      const auto& item = items[2 * static_cast<size_t>(i)];
      const auto nested = doc->items(items[(2 * static_cast<size_t>(i)) + 1]);
      if (item.integer() != i || nested.size() != 1 || nested[0].integer() != -i) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    if (length == 0) continue;
    const auto tables = doc->items(doc->find(doc->root(), "aot")->value);
    ASSERT_EQ(tables.size(), static_cast<size_t>(length));
    EXPECT_EQ(doc->find(tables.back(), "n")->value.integer(), length - 1);
    EXPECT_EQ(doc->find(tables.front(), "n")->value.integer(), 0);
  }
}

TEST(TomlDocument, DecodedStringsSurviveTheStoreGrowing) {
  // Escaped strings live in a store that grows while parsing goes on.
  std::string text;
  for (int i = 0; i < 500; ++i)
    text += "k" + std::to_string(i) + " = \"a\\tb\\u00e9" + std::to_string(i) + "\"\n";
  text += "\"esc\\u0041ped\" = '''\nraw\r\nline'''\n";
  auto doc = parse(text);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->string(doc->find(doc->root(), "k0")->value),
            "a\tb\xC3\xA9"
            "0");
  EXPECT_EQ(doc->string(doc->find(doc->root(), "k499")->value),
            "a\tb\xC3\xA9"
            "499");
  // A CRLF inside a multi-line string reads as a line feed.
  EXPECT_EQ(doc->string(doc->find(doc->root(), "escAped")->value), "raw\nline");
}

TEST(TomlDocument, DescribeValue) {
  std::string_view text =
      "s = \"say \\\"hi\\\"\\n\\u0001\"\n"
      "i = -42\n"
      "f = 3.0\n"
      "g = 1e300\n"
      "n = -nan\n"
      "z = -0.0\n"
      "small = 1.25e-4\n"
      "mixed = 123.456\n"
      "b = false\n"
      "d = 1979-05-27 07:32:00.5-07:00\n"
      "ld = 1979-05-27\n"
      "a = [1]\n"
      "t = {}\n";
  auto doc = parse(text);
  ASSERT_TRUE(doc) << doc.error().message;
  struct Row {
    const char* key;
    std::string description;
  } rows[] = {
      {"s", "string \"say \\\"hi\\\"\\n\\u{1}\""},
      {"i", "integer `-42`"},
      {"f", "floating point `3.0`"},
      {"g", "floating point `1" + std::string(300, '0') + ".0`"},
      {"n", "floating point `NaN`"},
      {"z", "floating point `-0.0`"},
      {"small", "floating point `0.000125`"},
      {"mixed", "floating point `123.456`"},
      {"b", "boolean `false`"},
      {"d", "datetime `1979-05-27T07:32:00.5-07:00`"},
      {"ld", "datetime `1979-05-27`"},
      {"a", "sequence"},
      {"t", "map"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(describe_value(*doc, doc->find(doc->root(), row.key)->value), row.description);
  }
}

}  // namespace
}  // namespace quillon::toml
