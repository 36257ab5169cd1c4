// The Ether Dream output: a show of several items played to the loopback test DAC, timed on
// the DAC's own clock (the goal: it plays within 0.2 % of its computed duration, with no
// underflow), and the encoding of points into data commands against a bare copy of the same
// number of bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSupport.h"
#include "bench/LaserOutputBench.h"
#include "output/etherdream/EtherDreamOutput.h"
#include "support/EtherDreamTestDac.h"

namespace {

using vmb::bench::NeverStop;
using vmb::bench::SecondsOf;

// Short frames repeated, long ones, a slow item, a frame longer than the buffer, a fast item:
// 11.4 s at five rates.
struct Item {
  int points, repeat;
  std::int32_t rate;
  int frames;
};
constexpr Item kShow[] = {{300, 2, 30000, 300},
                          {1200, 1, 12000, 20},
                          {50, 3, 1000, 10},
                          {5000, 1, 20000, 2},
                          {700, 2, 100000, 100}};

void BM_EtherDreamShowPacingAgainstTheDacsClock(benchmark::State& state) {
  double computed = 0;
  std::size_t showPoints = 0;
  for (const Item& item : kShow) {
    computed += double(item.frames) * item.repeat * item.points / item.rate;
    showPoints += std::size_t(item.frames) * item.repeat * item.points;
  }
  double played = 0, onDac = 0;
  int underflows = 0, refusals = 0;
  for (auto _ : state) {
    vmb::test::EtherDreamTestDac dac;
    vmb::EtherDreamOutput output(dac.Target(), vmb::DacSettings{});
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
      output.Rest();  // returns once the show's last point has played
    });
    output.End();
    const vmb::test::EtherDreamDacModel seen = dac.Model();
    if (failed || seen.played.size() < showPoints) {
      state.SkipWithError("the test DAC did not play the show whole");
      return;
    }
    // From the first point's start to the last show point's end, on the DAC's clock.
    const vmb::test::EtherDreamPointSeen& last = seen.played[showPoints - 1];
    onDac += last.at + 1.0 / last.rate - (seen.played[0].at - 1.0 / seen.played[0].rate);
    played += seconds;
    underflows += seen.underflows;
    refusals += seen.fullAnswers + seen.invalidAnswers;
    state.SetIterationTime(seconds);
  }
  const double n = double(state.iterations());
  state.counters["computed_s"] = computed;
  state.counters["played_s"] = played / n;  // the first Play to the end of Rest, on our clock
  state.counters["dac_s"] = onDac / n;
  state.counters["dac_off_percent"] = 100 * (onDac / n - computed) / computed;
  state.counters["underflows"] = underflows;
  state.counters["refusals"] = refusals;
}
BENCHMARK(BM_EtherDreamShowPacingAgainstTheDacsClock)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A frame's points encoded into data commands of a buffer's worth, many times over, against
// copying as many bytes from one buffer into another in pieces of the same sizes.
void BM_EtherDreamEncodeAgainstBareCopy(benchmark::State& state) {
  const int pointCount = int(state.range(0));
  const std::vector<vmb::OutputPoint> points = vmb::bench::SamplePoints(pointCount);
  const vmb::idn::Axes axes{true, false, true};
  const int rounds = std::max(1, 3'000'000 / pointCount);
  constexpr std::size_t kPerCommand = 1600;
  std::vector<std::uint8_t> command;
  command.reserve(vmb::etherdream::kDataHeaderSize + kPerCommand * vmb::etherdream::kPointSize);
  const auto encode = [&] {
    for (std::size_t first = 0; first < points.size(); first += kPerCommand) {
      const std::size_t count = std::min(kPerCommand, points.size() - first);
      command.clear();
      std::uint8_t* at = vmb::etherdream::AddDataCommand(command, std::uint16_t(count));
      for (std::size_t k = 0; k < count; ++k, at += vmb::etherdream::kPointSize)
        vmb::etherdream::PutPoint(at, vmb::etherdream::PointOf(points[first + k], axes));
      benchmark::DoNotOptimize(command.data());
    }
  };
  // The bytes of each data command: its header and its points.
  std::vector<std::size_t> sizes;
  for (std::size_t first = 0; first < points.size(); first += kPerCommand)
    sizes.push_back(vmb::etherdream::kDataHeaderSize +
                    std::min(kPerCommand, points.size() - first) * vmb::etherdream::kPointSize);
  vmb::bench::EncodeAgainstBareCopy(state, pointCount, rounds, encode, sizes);
}
BENCHMARK(BM_EtherDreamEncodeAgainstBareCopy)
    ->Arg(500)
    ->Arg(1800)
    ->Arg(30000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
