#include "show/track/FitToBeat.h"

#include <gtest/gtest.h>

#include <vector>

namespace vmb {
namespace {

// Beats every half second (120 BPM) from 0.
std::vector<double> HalfSeconds(int count) {
  std::vector<double> beats;
  for (int i = 0; i < count; ++i) beats.push_back(0.5 * i);
  return beats;
}

TEST(FitToBeat, SetsTheRepeatThatEndsTheEntryOnTheBeatNearestToItsEnd) {
  const std::vector<double> beats = HalfSeconds(40);
  struct Case {
    const char* what;
    BeatFitRequest request;
    int repeat;
  };
  for (const Case& c : {
           // 0.12 s a pass from 1.0 s: repeat 3 ends at 1.36, nearest beat 1.5; 4 passes end at
           // 1.48, the nearest any repeat reaches.
           Case{"a short pass", {1.0, 0.12f, 3}, 4},
           // The end at 1.24 lies nearer 1.0 than 1.5: back to 1.0, with no pass at all
           // reaching it but the least repeat.
           Case{"the nearest beat is behind the first pass", {1.0, 0.24f, 1}, 1},
           // 0.3 s a pass from 0.1: repeat 5 ends at 1.6, nearest beat 1.5; 4.67 passes:
           // repeat 5 ends 0.1 after it, repeat 4 (1.3) 0.2 before.
           Case{"between two repeats, the nearer", {0.1, 0.3f, 5}, 5},
           // 0.25 s a pass from 0.5, repeat 7 ends at 2.25, between 2.0 and 2.5 at
           // equal distance: the earlier beat, 6 passes.
           Case{"half way between two beats", {0.5, 0.25f, 7}, 6},
           // 4 ms a pass: 99 passes end at 0.396, nearest 0.5, which 125 passes would reach;
           // the repeat stops at its most.
           Case{"held to the most repeat", {0.0, 0.004f, 99, 1, 100}, 100},
           // Past the last beat (19.5) the last one is the target: one pass ends at 19.5.
           Case{"after the last beat", {19.0, 0.5f, 4}, 1},
           // Already on a beat.
           Case{"already on the beat", {0.0, 0.5f, 3}, 3},
       }) {
    SCOPED_TRACE(c.what);
    const std::optional<int> repeat = FitRepeatToBeat(c.request, beats);
    ASSERT_TRUE(repeat);
    EXPECT_EQ(*repeat, c.repeat);
  }
}

TEST(FitToBeat, HasNothingToFitWithoutBeatsOrWithoutPlayingTime) {
  const std::vector<double> beats = HalfSeconds(4);
  EXPECT_FALSE(FitRepeatToBeat({0.0, 0.2f, 1}, {}));
  EXPECT_FALSE(FitRepeatToBeat({0.0, 0.0f, 1}, beats));
  EXPECT_FALSE(FitRepeatToBeat({0.0, 0.2f, 1, 5, 4}, beats));
}

}  // namespace
}  // namespace vmb
