// The IDN output: a show of several items played to the loopback test receiver against the
// clock (the goal: it ends within 0.2 % of its computed duration), and the encoding of frames
// into datagrams against a bare copy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/LaserOutputBench.h"
#include "output/idn/IdnOutput.h"
#include "support/IdnReceiver.h"

namespace {

using vmb::bench::NeverStop;
using vmb::bench::SecondsOf;

// Items of short frames, long ones, frames in fragments and a frame held for seconds: 11 s.
struct Item {
  int points, repeat;
  std::int32_t rate;
  int frames;
};
constexpr Item kShow[] = {
    {300, 2, 30000, 200}, {1200, 1, 12000, 30}, {50, 3, 1000, 10}, {5000, 1, 2000, 1}};

void BM_IdnShowPacingAgainstTheClock(benchmark::State& state) {
  double computed = 0;
  for (const Item& item : kShow)
    computed += double(item.frames) * item.repeat * item.points / item.rate;
  double played = 0, received = 0;
  for (auto _ : state) {
    vmb::test::IdnTestReceiver receiver;
    vmb::IdnOutput output(receiver.Target(), vmb::DacSettings{});
    if (vmb::Status begun = output.Begin(); !begun) {
      state.SkipWithError(begun.message().c_str());
      return;
    }
    NeverStop pacing;
    bool failed = false;
    const double seconds = SecondsOf([&] {
      for (const Item& item : kShow) {
        const std::vector<vmb::OutputPoint> points = vmb::bench::SamplePoints(item.points);
        for (int f = 0; f < item.frames && !failed; ++f)
          failed = !output.Play({points, item.repeat, item.rate}, pacing);
      }
      output.Rest();  // the rest frame comes when the last frame's time is over
    });
    output.End();
    if (failed) state.SkipWithError("the receiver went away");
    receiver.WaitUntil([](const auto& seen) { return seen.closeCommands == 1; }, 2);
    const vmb::test::IdnFrameAssembler seen = receiver.Assembled();
    if (!seen.faults.empty() || seen.frames.size() < 2) {
      state.SkipWithError("the receiver did not take the show whole");
      return;
    }
    received += seen.frames.back().at - seen.frames.front().at;
    played += seconds;
    state.SetIterationTime(seconds);
  }
  const double n = double(state.iterations());
  state.counters["computed_s"] = computed;
  state.counters["played_s"] = played / n;
  state.counters["received_s"] = received / n;  // first frame to rest frame at the receiver
  state.counters["off_percent"] = 100 * (played / n - computed) / computed;
  state.counters["received_off_percent"] = 100 * (received / n - computed) / computed;
}
BENCHMARK(BM_IdnShowPacingAgainstTheClock)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// One frame's datagrams encoded, many times over, against copying as many bytes as they hold
// from one buffer into another in pieces of the same sizes.
void BM_IdnEncodeAgainstBareCopy(benchmark::State& state) {
  const int pointCount = int(state.range(0));
  const std::vector<vmb::OutputPoint> points = vmb::bench::SamplePoints(pointCount);
  const vmb::idn::Axes axes{true, false, true};
  const int rounds = std::max(1, 3'000'000 / pointCount);
  vmb::idn::Datagrams datagrams;
  vmb::idn::Sequence sequence;
  const auto encode = [&] {
    datagrams.Clear();
    vmb::idn::EncodeFrame({0, 1, false, 0, 10000, points, axes}, sequence, datagrams);
    benchmark::DoNotOptimize(datagrams[0].data());
  };
  encode();
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < datagrams.Count(); ++i) sizes.push_back(datagrams[i].size());
  vmb::bench::EncodeAgainstBareCopy(state, pointCount, rounds, encode, sizes);
  state.counters["datagrams"] = double(sizes.size());
}
BENCHMARK(BM_IdnEncodeAgainstBareCopy)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
