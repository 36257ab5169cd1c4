/*
 * Checks the saved window place, how it is fitted to the screens present, and how far the preview
 * may grow. Saving and loading go through a file in a temporary folder; the other two functions
 * work on numbers alone.
 */
#include "app/WindowPlace.h"

#include <gtest/gtest.h>

#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(WindowPlaceFile, KeepsTheNormalPlaceAndWhetherMaximisedFieldByField) {
  test::TempDir dir;
  ASSERT_TRUE(SaveWindowPlace(dir.path(), {{-30, 260, 1300, 0x0102}, true}));
  // Four 32-bit values, lowest byte first, then one byte for maximised, 17 in all: -30 is
  // 0xFFFFFFE2, 260 is 0x0104 and 1300 is 0x0514.
  EXPECT_EQ(
      test::ReadAllBytes(dir / kWindowPlaceFileName),
      (Bytes{0xE2, 0xFF, 0xFF, 0xFF, 0x04, 0x01, 0, 0, 0x14, 0x05, 0, 0, 0x02, 0x01, 0, 0, 1}));
  const std::optional<WindowPlace> kept = LoadWindowPlace(dir.path());
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, (WindowPlace{{-30, 260, 1300, 0x0102}, true}));
}

TEST(WindowPlaceFile, AMissingShortOrSizelessFileKeepsNoPlace) {
  // In turn: no file, one byte too short, a size of zero, and a width whose top bit makes it
  // negative.
  for (const Bytes& bytes : {Bytes{}, Bytes(16, 1), Bytes(17, 0),
                             Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 10, 0, 0, 0, 0}}) {
    SCOPED_TRACE(bytes.size());
    test::TempDir dir;
    if (!bytes.empty()) test::WriteAllBytes(dir / kWindowPlaceFileName, bytes);
    EXPECT_FALSE(LoadWindowPlace(dir.path()).has_value());
  }
}

TEST(PlaceOnScreens, KeepsAPlaceOnAScreenAndMovesOrRefusesOneThatLiesOff) {
  const std::vector<ScreenRect> screens = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    ScreenRect kept;
    std::optional<ScreenRect> place;
  };
  // The third place would end at 500 + 800 = 1300, below the screen's 1024, so its top moves up to
  // 1024 - 800 = 224. The fourth is cut to the screen's size and moved to its left edge.
  for (const Case& c :
       {Case{"on the first", {100, 50, 1200, 800}, ScreenRect{100, 50, 1200, 800}},
        Case{"smaller than the least", {100, 50, 300, 200}, ScreenRect{100, 50, 1075, 708}},
        Case{"mostly on the second", {2000, 500, 1200, 800}, ScreenRect{2000, 224, 1200, 800}},
        Case{"larger than its screen", {1900, 0, 1800, 1100}, ScreenRect{1920, 0, 1280, 1024}},
        Case{"on no screen", {5000, 0, 1200, 800}, std::nullopt}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceOnScreens(c.kept, screens, 1075, 708), c.place);
  }
}

TEST(GrownPreviewPixels, IsThreeHundredAtTheLeastAndGrowsWithTheSmallerShare) {
  EXPECT_EQ(GrownPreviewPixels(0, 0), 300);
  EXPECT_EQ(GrownPreviewPixels(600, 500), 500);
  // 300 plus the smaller share: 300 + 120 = 420. The line above stays at 500, although that sum
  // would be 800.
  EXPECT_EQ(GrownPreviewPixels(900, 120), 420);
  EXPECT_EQ(GrownPreviewPixels(-5, 40), 300);
}

}  // namespace
}  // namespace vmb
