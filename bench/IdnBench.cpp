// The IDN output: a show of several items played to the loopback test receiver against the
// clock (the goal: it ends within 0.2 % of its computed duration), and the encoding of frames
// into datagrams against a bare copy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/BenchSupport.h"
#include "output/idn/IdnOutput.h"
#include "support/IdnReceiver.h"

namespace {

using vmb::bench::SecondsOf;

std::vector<vmb::OutputPoint> PointsOf(int count) {
  std::vector<vmb::OutputPoint> points(count);
  for (int i = 0; i < count; ++i)
    points[i] = {.X = std::int16_t(i * 13),
                 .Y = std::int16_t(-i * 7),
                 .Blanked = i % 5 == 0,
                 .Color = vmb::MakeRgb(std::uint8_t(i), 100, 200)};
  return points;
}

struct NeverStop : vmb::OutputPacing {
  bool KeepGoing() override { return true; }
};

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
        const std::vector<vmb::OutputPoint> points = PointsOf(item.points);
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
  const std::vector<vmb::OutputPoint> points = PointsOf(pointCount);
  const vmb::idn::Axes axes{true, false, true};
  const int rounds = std::max(1, 3'000'000 / pointCount);
  vmb::idn::Datagrams datagrams;
  vmb::idn::Sequence sequence;
  const auto encode = [&] {
    datagrams.Clear();
    vmb::idn::EncodeFrame({0, 1, false, 0, 10000, points, axes}, sequence, datagrams);
  };
  encode();
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < datagrams.Count(); ++i) sizes.push_back(datagrams[i].size());
  const std::vector<std::uint8_t> source(datagrams.TotalBytes(), 0x5A);
  std::vector<std::uint8_t> copy(source.size());

  double encodeSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    const double seconds = SecondsOf([&] {
      for (int r = 0; r < rounds; ++r) {
        encode();
        benchmark::DoNotOptimize(datagrams[0].data());
      }
    });
    bareSeconds += SecondsOf([&] {
      for (int r = 0; r < rounds; ++r) {
        std::size_t at = 0;
        for (const std::size_t size : sizes) {
          std::memcpy(copy.data() + at, source.data() + at, size);
          at += size;
        }
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
      }
    });
    encodeSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double points_ = double(pointCount) * rounds * double(state.iterations());
  state.counters["points_per_s"] = points_ / encodeSeconds;
  state.counters["bare_points_per_s"] = points_ / bareSeconds;
  state.counters["to_bare_rate_ratio"] = bareSeconds / encodeSeconds;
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
