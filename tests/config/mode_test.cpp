/*
 * Checks that mode names and the numbers of Mode map to each other both ways, and that any
 * deviation in case, spacing or length is refused.
 */
#include "config/mode.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(Mode, NamesInOrderAndRoundTrip) {
  const std::string_view names[] = {"init",        "standby", "powersave", "balance",
                                    "performance", "fast",    "pedestal"};
  static_assert(sizeof(Mode) == 1);
  for (uint8_t value = 0; value < 7; ++value) {
    const auto mode = static_cast<Mode>(value);
    // The array index is the enum's number, so 3 has to be balance; reordering Mode breaks this.
    EXPECT_EQ(mode_name(mode), names[value]);
    EXPECT_EQ(mode_from_name(names[value]).value(), mode);
  }
}

TEST(Mode, OnlyTheExactNameIsAccepted) {
  for (const std::string_view text :
       {"Balance", "BALANCE", " balance", "balance ", "balance\n", "", "2", "bal", "balanced"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(mode_from_name(text).error().description, "illegal Mode");
  }
}

}  // namespace
}  // namespace quillon
