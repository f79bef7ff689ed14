#include "core/models.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

TEST(ModelNames, ShortAndFullNamesAreAccepted) {
  EXPECT_EQ(practice_named("V4"), "Best Practice V4");
  EXPECT_EQ(practice_named("v3"), "Best Practice V3");
  EXPECT_EQ(practice_named("Best Practice V3"), "Best Practice V3");
  EXPECT_EQ(practice_named("V5"), std::nullopt);
  EXPECT_EQ(practice_named(""), std::nullopt);
  EXPECT_EQ(device_named("AX7501"), "Zyxel AX 7501");
  EXPECT_EQ(device_named("ex5601-t0"), "Zyxel EX 5601-T0");
  EXPECT_EQ(device_named("Zyxel WX 5600"), "Zyxel WX 5600");
  EXPECT_EQ(device_named("WX 5600"), std::nullopt);
  EXPECT_EQ(device_named("VMG8825"), std::nullopt);
}

}  // namespace
}  // namespace cpe
