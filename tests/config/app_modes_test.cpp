// The package table against a plain map: the same lookups and the same
// contents, whatever the names (long, empty, with NUL bytes), however the
// table was filled and however often it grew.
#include "config/app_modes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillon {
namespace {

using Insertions = std::vector<std::pair<std::string, Mode>>;

Mode mode_of(size_t n) { return static_cast<Mode>(2 + n % 4); }

// Names of every length a length byte can and cannot hold, the empty name,
// and names that differ only after a NUL byte or in their last byte.
Insertions awkward_names() {
  Insertions out;
  for (size_t length : {0, 1, 15, 16, 253, 254, 255, 256, 1000, 70'000}) {
    out.emplace_back(std::string(length, 'p'), mode_of(length));
  }
  out.emplace_back(std::string("a\0b", 3), Mode::fast);
  out.emplace_back(std::string("a\0c", 3), Mode::balance);
  out.emplace_back("com.example.app1", Mode::powersave);
  out.emplace_back("com.example.app2", Mode::performance);
  return out;
}

// Enough names to grow the index many times, each listed twice: once early
// and once, with another mode, much later (the later one must win).
Insertions many_names_twice() {
  Insertions out;
  constexpr size_t kNames = 20'000;
  for (size_t n = 0; n < kNames; ++n) out.emplace_back("org.vendor" + std::to_string(n), mode_of(n));
  for (size_t n = 0; n < kNames; n += 3) out.emplace_back("org.vendor" + std::to_string(n), mode_of(n + 1));
  return out;
}

// Duplicates closer together than the filler looks ahead.
Insertions near_duplicates() {
  Insertions out;
  for (size_t n = 0; n < 100; ++n) out.emplace_back("n" + std::to_string(n % 7), mode_of(n));
  return out;
}

struct Filling {
  const char* name;
  std::function<AppModes(const Insertions&)> fill;
};

const Filling kFillings[] = {
    {"one by one, growing",
     [](const Insertions& in) {
       AppModes table;
       for (const auto& [name, mode] : in) table.insert_or_assign(name, mode);
       return table;
     }},
    {"reserved, then a filler, then shrunk",
     [](const Insertions& in) {
       AppModes table;
       size_t bytes = 0;
       for (const auto& [name, mode] : in) bytes += name.size();
       table.reserve(in.size(), bytes);
       {
         AppModes::Filler filler(table);
         for (const auto& [name, mode] : in) filler.insert_or_assign(name, mode);
       }
       table.shrink_to_fit();
       return table;
     }},
    {"a filler without reserve, flushed by hand",
     [](const Insertions& in) {
       AppModes table;
       AppModes::Filler filler(table);
       for (const auto& [name, mode] : in) filler.insert_or_assign(name, mode);
       filler.flush();
       return table;
     }},
};

TEST(AppModes, LooksUpAsAMapDoes) {
  const std::pair<const char*, Insertions> inputs[] = {
      {"awkward names", awkward_names()},
      {"many names, each twice", many_names_twice()},
      {"duplicates close together", near_duplicates()},
      {"nothing", {}},
  };
  for (const auto& [input_name, insertions] : inputs) {
    std::map<std::string, Mode> model;
    for (const auto& [name, mode] : insertions) model[name] = mode;
    for (const Filling& filling : kFillings) {
      SCOPED_TRACE(std::string(input_name) + ", filled " + filling.name);
      const AppModes table = filling.fill(insertions);
      EXPECT_EQ(table.size(), model.size());
      EXPECT_EQ(table.empty(), model.empty());
      size_t wrong = 0;
      for (const auto& [name, mode] : model) {
        const auto found = table.find(name);
        if (found == table.end() || found->first != name || found->second != mode) ++wrong;
        // Near misses: a name one byte longer or shorter is another name.
        if (table.find(name + "x") != table.end() && !model.contains(name + "x")) ++wrong;
        if (!name.empty() && table.find(std::string_view(name).substr(0, name.size() - 1)) != table.end() &&
            !model.contains(name.substr(0, name.size() - 1)))
          ++wrong;
      }
      EXPECT_EQ(wrong, 0u);
      EXPECT_EQ((std::map<std::string, Mode>(table.begin(), table.end())), model);
      EXPECT_EQ(table, filling.fill(insertions));
    }
  }
}

TEST(AppModes, EqualityIgnoresOrderOnly) {
  const AppModes ab = {{"a", Mode::fast}, {"b", Mode::balance}};
  EXPECT_EQ(ab, (AppModes{{"b", Mode::balance}, {"a", Mode::fast}}));
  EXPECT_EQ(ab, (AppModes{{"a", Mode::powersave}, {"b", Mode::balance}, {"a", Mode::fast}}));
  EXPECT_NE(ab, (AppModes{{"a", Mode::fast}, {"b", Mode::performance}}));
  EXPECT_NE(ab, (AppModes{{"a", Mode::fast}}));
  EXPECT_NE(ab, (AppModes{{"a", Mode::fast}, {"c", Mode::balance}}));
  EXPECT_EQ(AppModes{}, AppModes{});
}

TEST(AppModes, CopiesAreIndependent) {
  AppModes original = {{"a", Mode::fast}};
  AppModes copy = original;
  copy.insert_or_assign("a", Mode::powersave);
  copy.insert_or_assign("b", Mode::balance);
  EXPECT_EQ(original, (AppModes{{"a", Mode::fast}}));
  EXPECT_EQ(copy, (AppModes{{"a", Mode::powersave}, {"b", Mode::balance}}));
}

}  // namespace
}  // namespace quillon
