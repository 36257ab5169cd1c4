// The step between a show and its music track over five minutes: each network and USB output on
// its fake link played through the walk on a fake track clock (simulated time: 1 % ahead, 1 %
// behind, or standing 300 ms at two minutes), and the largest and median step of a frame's start
// from its due time on that clock, in frames. Beside it the bare limit: a loop that holds frames
// to the same due times on the same clock, waiting as the outputs wait, in slices of 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "output/FrameSchedule.h"
#include "support/ClockedShow.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::test::ClockedFrames;

// Frames of 300 points at 20,000 a second, each shown twice: 30 ms a frame, 10,000 frames in 200
// items of 1.5 s.
const ClockedFrames kFrames{300, 2, 20000};
constexpr int kItems = 200;
constexpr int kItemFrames = 50;
constexpr int kShowFrames = kItems * kItemFrames;
constexpr double kSliceSeconds = 0.005;

const std::function<double(double)> kClocks[] = {
    [](double t) { return 1.01 * t; },
    [](double t) { return 0.99 * t; },
    [](double t) { return t < 120     ? t
                          : t < 120.3 ? 120.0
                                      : t - 0.3; },
};

// The largest and the median of `steps`.
std::pair<double, double> LargestAndMedian(std::vector<double> steps) {
  if (steps.empty()) return {0, 0};
  return {*std::max_element(steps.begin(), steps.end()), vmb::bench::MedianOf(steps)};
}

// The bare loop's steps: each frame started as soon as the clock, read after each wait of at
// most a slice, says it is due.
std::vector<double> BareSteps(const std::function<double(double)>& clock) {
  double now = 0;
  vmb::test::FakeShowClock show(now, clock);
  std::vector<double> steps;
  for (int k = 0; k < kShowFrames; ++k) {
    const double due = k * kFrames.Seconds();
    for (double at = show.Seconds(); at < due - vmb::kDueSlackSeconds; at = show.Seconds())
      now += std::min(due - at, kSliceSeconds);
    steps.push_back(std::fabs(show.Seconds() - due) / kFrames.Seconds());
  }
  return steps;
}

void BM_StepBetweenShowAndTrackOverFiveMinutes(benchmark::State& state) {
  const vmb::test::ClockedKind& kind = vmb::test::ClockedKinds()[std::size_t(state.range(0))];
  const std::function<double(double)>& clock = kClocks[state.range(1)];
  state.SetLabel(kind.name);
  vmb::test::TempDir dir;
  vmb::ShowState show;
  for (int item = 0; item < kItems; ++item)
    vmb::test::AddClockedItem(show, dir.path().string(), kFrames, item * kItemFrames, kItemFrames);
  std::vector<double> steps;
  int leftOut = 0;
  for (auto _ : state) {
    vmb::test::ClockedRig rig = kind.make();
    std::unique_ptr<vmb::test::FakeShowClock> played;
    const double seconds =
        vmb::bench::SecondsOf([&] { played = PlayOnShowClock(show, rig, clock); });
    state.SetIterationTime(seconds);
    if (!played) {
      state.SkipWithError("the show did not play");
      return;
    }
    const vmb::test::FrameStarts starts = rig.starts(kShowFrames);
    for (int k = 0; k < kShowFrames; ++k) {
      if (!starts[std::size_t(k)]) {
        ++leftOut;
        continue;
      }
      const double due = k * kFrames.Seconds();
      steps.push_back(std::fabs(played->At(*starts[std::size_t(k)]) - due) / kFrames.Seconds());
    }
  }
  const auto [largest, median] = LargestAndMedian(steps);
  const auto [bareLargest, bareMedian] = LargestAndMedian(BareSteps(clock));
  state.counters["largest_step_frames"] = largest;
  state.counters["median_step_frames"] = median;
  state.counters["bare_largest_step_frames"] = bareLargest;
  state.counters["bare_median_step_frames"] = bareMedian;
  state.counters["frames_left_out"] = leftOut;
}
// Kinds: 0 IDN, 1 Helios, 2 Ether Dream; clocks: 0 ahead, 1 behind, 2 standing.
BENCHMARK(BM_StepBetweenShowAndTrackOverFiveMinutes)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"kind", "clock"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
