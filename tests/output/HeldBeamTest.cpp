#include "output/HeldBeam.h"

#include <gtest/gtest.h>

#include <vector>

namespace vmb {
namespace {

OutputPoint Lit(std::int16_t x, std::int16_t y) {
  return {.X = x, .Y = y};
}
OutputPoint Dark(std::int16_t x, std::int16_t y) {
  return {.X = x, .Y = y, .Blanked = true};
}
// `count` lit points at one spot.
std::vector<OutputPoint> Still(std::size_t count, std::int16_t x = 7, std::int16_t y = -7) {
  return std::vector<OutputPoint>(count, Lit(x, y));
}
std::vector<OutputPoint> Joined(std::vector<std::vector<OutputPoint>> pieces) {
  std::vector<OutputPoint> all;
  for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

// The frames of an item, each with its repeat, all at 10,000 points a second: what the watch
// gives for the last of them, in points.
TEST(HeldBeamWatch, CountsHowLongALitPointStandsStillWithinAndAcrossFramesAndRepeats) {
  struct Frame {
    std::vector<OutputPoint> points;
    int repeat;
  };
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    double points;
  };
  const std::vector<OutputPoint> moving = {Lit(1, 1), Lit(2, 2), Lit(3, 3)};
  const std::vector<Case> cases = {
      {"one lit point repeated", {{Still(1), 51}}, 51},
      {"a frame of one spot repeated", {{Still(4), 3}}, 12},
      {"a blanked point held", {{std::vector<OutputPoint>(1, Dark(7, -7)), 1000}}, 0},
      {"a run inside a moving frame", {{Joined({moving, Still(60), moving}), 4}}, 60},
      {"the same spot in another colour still stands",
       {{{Lit(5, 5), OutputPoint{.X = 5, .Y = 5, .ColorIndex = 3}}, 30}},
       60},
      {"a dark point breaks the run", {{{Lit(5, 5), Dark(5, 5)}, 30}}, 1},
      {"the tail runs into the head of the next repeat",
       {{Joined({Still(30), moving, Still(30)}), 2}},
       60},
      {"shown once, the tail does not", {{Joined({Still(30), moving, Still(30)}), 1}}, 30},
      {"the run goes on into the next frame",
       {{Joined({moving, Still(30)}), 1}, {Joined({Still(25), moving}), 1}},
       55},
      {"through frames that stand still",
       {{Joined({moving, Still(30)}), 1}, {Still(2), 10}, {Joined({Still(5), moving}), 1}},
       55},
      {"a frame shown not at all moves nothing",
       {{Joined({moving, Still(30)}), 1}, {moving, 0}, {Joined({Still(25), moving}), 1}},
       55},
      {"another spot starts afresh", {{Still(30), 1}, {Still(25, 8, -7), 1}}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldBeamWatch watch;
    double held = 0;
    for (const Frame& f : c.frames) held = watch.Follow(f.points, f.repeat, 10000);
    EXPECT_NEAR(held * 10000, c.points, 1e-6);
  }
}

TEST(HeldBeamWatch, AnItemStartsAfreshAndTheRateSetsTheTime) {
  HeldBeamWatch watch;
  EXPECT_DOUBLE_EQ(watch.Follow(Still(30), 1, 10000), 0.003);
  watch.BeginItem();
  EXPECT_DOUBLE_EQ(watch.Follow(Still(30), 1, 30000), 0.001);
  EXPECT_DOUBLE_EQ(watch.Follow(Still(30), 1, 30000), 0.002);
  EXPECT_GT(watch.Follow(Still(1), 51, 10000), kMostHeldSeconds);
}

// The frame last followed shown on while the next one waits: a frame on one lit spot holds the
// beam on there, also across the start of an item; one whose tail meets its head joins them; one
// that moves holds nothing still.
TEST(HeldBeamWatch, AFrameShownOnHoldsItsStillBeamOn) {
  const std::vector<OutputPoint> moving = {Lit(1, 1), Lit(2, 2), Lit(3, 3)};
  HeldBeamWatch watch;
  EXPECT_EQ(watch.ShownOn(0.01), 0) << "nothing followed yet";
  EXPECT_DOUBLE_EQ(watch.Follow(Still(30), 1, 10000), 0.003);
  EXPECT_DOUBLE_EQ(watch.ShownOn(0.004), 0.007);
  EXPECT_DOUBLE_EQ(watch.ShownOn(0.001), 0.008);
  EXPECT_EQ(watch.ShownOn(0), 0);
  EXPECT_DOUBLE_EQ(watch.Follow(Still(10), 1, 10000), 0.009) << "the run goes on into the frame";
  watch.BeginItem();
  EXPECT_DOUBLE_EQ(watch.ShownOn(0.001), 0.010) << "the last item's frame is still shown";
  EXPECT_DOUBLE_EQ(watch.Follow(Still(30), 1, 10000), 0.003) << "the item starts afresh";

  watch.BeginItem();
  EXPECT_DOUBLE_EQ(watch.Follow(Joined({Still(30), moving, Still(30)}), 1, 10000), 0.003);
  EXPECT_DOUBLE_EQ(watch.ShownOn(0.02), 0.006);
  watch.Follow(Joined({moving, Still(30), moving}), 1, 10000);
  EXPECT_EQ(watch.ShownOn(0.02), 0);
}

}  // namespace
}  // namespace vmb
