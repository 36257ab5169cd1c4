/*
 * Checks how a wheel message word becomes a remembered direction and a scroll position. WheelWord
 * packs delta and key flags into one word; WheelProc updates the direction through its reference
 * argument and returns the new row.
 */
#include <gtest/gtest.h>

#include "app/Wheel.h"

namespace vmb {
namespace {

TEST(WheelProc, EveryWordGoesByTheSignOfItsDelta) {
  struct Case {
    const char* name;
    std::int16_t before;
    std::uint32_t word;
    std::int16_t after;
  };
  // Only the sign of the delta counts: 8 and 480 both give 1, -15 and -32768 both give -1,
  // whatever was stored before and whichever key is held. A delta of 0 has no sign, so the stored
  // -1 stays.
  for (const Case& c : {
           Case{"one notch up", 0, WheelWord(120, 0), 1},
           Case{"two notches up", -1, WheelWord(240, 0), 1},
           Case{"three notches down", 1, WheelWord(-360, 0), -1},
           Case{"four notches at once", -1, WheelWord(480, 0), 1},
           Case{"shift held", 1, WheelWord(-120, kMkShift), -1},
           Case{"a button held", -1, WheelWord(120, kMkLButton), 1},
           Case{"control before any plain notch", 0, WheelWord(-120, kMkControl), -1},
           Case{"a small touchpad step down", 1, WheelWord(-15, 0), -1},
           Case{"a high-resolution step up before any notch", 0, WheelWord(8, 0), 1},
           Case{"the largest step down", 1, WheelWord(-32768, 0), -1},
           Case{"no delta at all", -1, WheelWord(0, kMkShift), -1},
       }) {
    SCOPED_TRACE(c.name);
    std::int16_t direction = c.before;
    // Position 5 lies well inside 0 to 10, so the ends of the range play no part.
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
  // The last number of each range is the current row. A delta of -240 is two notches but moves one
  // row, from 2 to 3, and a move past row 0 or row 4 stays put. With no delta the row stays 2 even
  // though a direction of 1 is stored.
  for (const Case& c : {
           Case{"wheel up moves towards row 0", 0, WheelWord(120, 0), {0, 4, 2}, 1},
           Case{"wheel down moves on", 0, WheelWord(-240, 0), {0, 4, 2}, 3},
           Case{"wheel up at row 0 changes nothing", 0, WheelWord(120, 0), {0, 4, 0}, 0},
           Case{"wheel down at the last row changes nothing", 0, WheelWord(-120, 0), {0, 4, 4}, 4},
           Case{"a shift notch up after plain notches down",
                -1,
                WheelWord(120, kMkShift),
                {0, 4, 2},
                1},
           Case{"a touchpad step down after a notch up", 1, WheelWord(-3, 0), {0, 4, 2}, 3},
           Case{"a touchpad step before any notch", 0, WheelWord(-3, 0), {0, 4, 2}, 3},
           Case{"no delta: no move", 1, WheelWord(0, 0), {0, 4, 2}, 2},
       }) {
    SCOPED_TRACE(c.name);
    std::int16_t direction = c.direction;
    EXPECT_EQ(WheelProc(c.word, direction, c.bar), c.expected);
  }
}

TEST(WheelWord, PutsTheSignedDeltaInTheHighHalf) {
  EXPECT_EQ(WheelWord(120, 0), 0x00780000u);
  // -120 in 16 bits is 0xFF88, and the shift flag fills the low half with 0x0004.
  EXPECT_EQ(WheelWord(-120, kMkShift), 0xFF880004u);
}

}  // namespace
}  // namespace vmb
