#include <gtest/gtest.h>

#include "app/Wheel.h"

namespace vmb {
namespace {

TEST(WheelProc, PlainNotchesSetTheDirectionOthersKeepIt) {
  struct Case {
    const char* name;
    std::int16_t before;
    std::uint32_t word;
    std::int16_t after;
  };
  for (const Case& c : {
           Case{"one notch up", 0, WheelWord(120, 0), 1},
           Case{"two notches up", -1, WheelWord(240, 0), 1},
           Case{"three notches down", 1, WheelWord(-360, 0), -1},
           Case{"four notches at once keep the direction", -1, WheelWord(480, 0), -1},
           Case{"shift held keeps the direction", 1, WheelWord(-120, kMkShift), 1},
           Case{"a button held keeps the direction", -1, WheelWord(120, kMkLButton), -1},
           Case{"control before any plain notch", 0, WheelWord(120, kMkControl), 0},
           Case{"a small touchpad step", 1, WheelWord(-15, 0), 1},
       }) {
    SCOPED_TRACE(c.name);
    std::int16_t direction = c.before;
    WheelProc(c.word, direction, {0, 10, 5});
    EXPECT_EQ(direction, c.after);
  }
}

TEST(WheelProc, MovesOneRowAgainstTheDirectionInsideTheRange) {
  struct Case {
    const char* name;
    std::int16_t direction;
    std::uint32_t word;
    ScrollRange bar;
    int expected;
  };
  for (const Case& c : {
           Case{"wheel up moves towards row 0", 0, WheelWord(120, 0), {0, 4, 2}, 1},
           Case{"wheel down moves on", 0, WheelWord(-240, 0), {0, 4, 2}, 3},
           Case{"wheel up at row 0 changes nothing", 0, WheelWord(120, 0), {0, 4, 0}, 0},
           Case{"wheel down at the last row changes nothing", 0, WheelWord(-120, 0), {0, 4, 4}, 4},
           Case{"shift notch follows the last plain one",
                -1,
                WheelWord(120, kMkShift),
                {0, 4, 2},
                3},
           Case{"no plain notch yet: no move", 0, WheelWord(120, kMkShift), {0, 4, 2}, 2},
       }) {
    SCOPED_TRACE(c.name);
    std::int16_t direction = c.direction;
    EXPECT_EQ(WheelProc(c.word, direction, c.bar), c.expected);
  }
}

TEST(WheelWord, PutsTheSignedDeltaInTheHighHalf) {
  EXPECT_EQ(WheelWord(120, 0), 0x00780000u);
  EXPECT_EQ(WheelWord(-120, kMkShift), 0xFF880004u);
}

}  // namespace
}  // namespace vmb
