#include "output/PointPacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "support/FakeShowClock.h"

namespace vmb {
namespace {

constexpr std::int32_t kAsked = 10000;  // points a second: 100 us a point
constexpr double kCountSeconds = 1e-9;  // what the speed factor says a count takes
constexpr std::int32_t kFormulaDelay = 100000;

// A machine on which a point costs `fixedSeconds` besides its wait, a count `countSeconds`,
// and each frame `frameSeconds` more (window events, the laser view).
struct Machine {
  double fixedSeconds = 0;
  double countSeconds = kCountSeconds;
  double frameSeconds = 0;
};

// Plays `frames` frames of `points` points through `pacing` on `machine`, its clock at `now`;
// a stall of `stallSeconds` falls into frame `stallFrame`; `beforeFrame` runs as each frame
// starts. Gives each frame's rate, points a second.
std::vector<double> Play(PointPacing& pacing, double& now, const Machine& machine, int frames,
                         std::int64_t points, int stallFrame = -1, double stallSeconds = 0,
                         const std::function<void(int frame)>& beforeFrame = {}) {
  std::vector<double> rates;
  for (int f = 0; f < frames; ++f) {
    const double start = now;
    now += machine.frameSeconds + (f == stallFrame ? stallSeconds : 0);
    if (beforeFrame) beforeFrame(f);
    pacing.BeginFrame(points);
    for (std::int64_t sent = 0; sent < points; sent += pacing.BlockPoints()) {
      const std::int64_t block = std::min(pacing.BlockPoints(), points - sent);
      const std::int32_t delay = pacing.Delay(block);
      now += double(block) * (machine.fixedSeconds + delay * machine.countSeconds);
    }
    pacing.EndFrame();
    rates.push_back(double(points) / (now - start));
  }
  return rates;
}

// Whatever a point costs besides its wait, and however far the cost of a count has moved
// from the speed factor's, the item's points reach the rate asked: the clock corrects the
// formula's delay.
TEST(PointPacing, HoldsTheRateAskedWhateverThePointsAndTheCountsCost) {
  struct Case {
    const char* name;
    Machine machine;
  };
  for (const Case& c : {
           Case{"the formula's machine", {}},
           Case{"writes of 5 us a point", {5e-6}},
           Case{"and 2 ms of window events a frame", {5e-6, kCountSeconds, 2e-3}},
           Case{"counts twice as dear as calibrated", {1e-6, 2 * kCountSeconds}},
           Case{"counts half as dear as calibrated", {1e-6, kCountSeconds / 2}},
       }) {
    SCOPED_TRACE(c.name);
    double now = 100;
    PointPacing pacing([&now] { return now; });
    pacing.BeginItem(kAsked, kFormulaDelay, kCountSeconds);
    // 10 s of show in frames of 500 points.
    (void)Play(pacing, now, c.machine, 200, 500);
    ASSERT_TRUE(pacing.Measured());
    const ItemRate rate = pacing.EndItem();
    EXPECT_EQ(rate.asked, kAsked);
    EXPECT_GE(rate.reached, 0.995 * kAsked);
    EXPECT_LE(rate.reached, 1.0005 * kAsked);
    EXPECT_FALSE(rate.outOfReach);
  }
}

// The time a stall takes is let go: the points after it never race to make it up (only a
// machine's small jitter is made up, a little faster than asked), so the item ends that much
// later.
TEST(PointPacing, AStallIsNotCaughtUpByRacing) {
  double now = 100;
  PointPacing pacing([&now] { return now; });
  pacing.BeginItem(kAsked, kFormulaDelay, kCountSeconds);
  const Machine machine{5e-6};
  const std::vector<double> rates = Play(pacing, now, machine, 200, 500, 100, 0.2);
  for (std::size_t f = 101; f < rates.size(); ++f)
    EXPECT_LE(rates[f], (1 + PointPacing::kMostSpeedUp) * kAsked * 1.001) << f;
  // 10 s of points and the 0.2 s of the stall, of which no more than kMostMadeUpSeconds is made
  // up.
  const ItemRate rate = pacing.EndItem();
  EXPECT_NEAR(rate.reached, 100000 / (10.2 - PointPacing::kMostMadeUpSeconds), 0.002 * kAsked);
}

// In a pass of the show the points are due when the show's clock says: a clock that runs 1 %
// ahead or behind the monotonic one is followed within the pacing's speed-up, each frame
// starting well within its time of when it is due there.
TEST(PointPacing, FollowsAShowClockThatRunsAheadOrBehind) {
  constexpr std::int64_t kFramePoints = 500;  // 50 ms a frame
  constexpr double kFrameSeconds = double(kFramePoints) / kAsked;
  for (const double pace : {1.01, 0.99}) {
    SCOPED_TRACE(pace);
    double now = 100;
    test::FakeShowClock show(now, [pace](double t) { return pace * t; });
    PointPacing pacing([&now] { return now; });
    pacing.Follow(&show);
    pacing.BeginItem(kAsked, kFormulaDelay, kCountSeconds);
    double mostLate = 0;
    // 20 s of show: the clocks part by 200 ms.
    (void)Play(pacing, now, Machine{5e-6, kCountSeconds, 1e-3}, 400, kFramePoints, -1, 0,
               [&](int frame) {
                 const double due = frame * kFrameSeconds;
                 mostLate = std::max(mostLate, std::fabs(show.Seconds() - due));
                 pacing.DueAt(due);
               });
    EXPECT_LT(mostLate, kFrameSeconds / 4);
    const ItemRate rate = pacing.EndItem();
    EXPECT_NEAR(rate.reached, pace * kAsked, 0.002 * kAsked);
    EXPECT_LE(rate.reached, (1 + PointPacing::kMostSpeedUp) * kAsked);
  }
}

// A point that costs more than the asked rate gives it, even without any wait, cannot reach
// that rate: the wait goes to nothing and the item says so.
TEST(PointPacing, ARateBeyondThePointsFixedCostIsOutOfReach) {
  double now = 100;
  PointPacing pacing([&now] { return now; });
  pacing.BeginItem(kAsked, kFormulaDelay, kCountSeconds);
  (void)Play(pacing, now, Machine{150e-6}, 100, 500);
  EXPECT_LT(pacing.Delay(0), kFormulaDelay / 100);
  const ItemRate rate = pacing.EndItem();
  EXPECT_TRUE(rate.outOfReach);
  EXPECT_LT(rate.reached, 0.7 * kAsked);
  EXPECT_NE(OutOfReachNote(3, rate).find("Item 3 asks 10000 points a second, which this DAC "
                                         "cannot reach here"),
            std::string::npos);
}

// Without a count's time (no speed factor, or a trace that does not spin) every point waits
// the formula's delay, the clock is not read and no rate is measured.
TEST(PointPacing, WithoutACountsTimeEveryPointWaitsTheFormulasDelay) {
  int reads = 0;
  PointPacing pacing([&reads] { return double(++reads); });
  pacing.BeginItem(kAsked, 62, 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(pacing.Delay(500), 62);
  EXPECT_EQ(reads, 0);
  EXPECT_FALSE(pacing.Measured());
}

TEST(PointPacing, TheCountsTimeIsThatOfTheCalibratedFactor) {
  EXPECT_DOUBLE_EQ(CountSecondsOf(1.0f), 1.0 / 30'000'000);
  EXPECT_DOUBLE_EQ(CountSecondsOf(0.5f), 1.0 / 15'000'000);
  for (const float none : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
    EXPECT_EQ(CountSecondsOf(none), 0.0) << none;
  EXPECT_EQ(ItemRateText({10000, 9987.6, false}), "9988 points a second reached, 10000 asked");
}

}  // namespace
}  // namespace vmb
