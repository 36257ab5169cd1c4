// The Helios output's encoding: frames of 500 to 30,000 points packed into the DAC's frames (split
// above 4,095 points), against a bare copy of the same number of bytes in pieces of the same sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/LaserOutputBench.h"
#include "output/helios/HeliosPackets.h"

namespace {

void BM_HeliosEncodeAgainstBareCopy(benchmark::State& state) {
  const int pointCount = int(state.range(0));
  const std::vector<vmb::OutputPoint> points = vmb::bench::SamplePoints(pointCount);
  const vmb::idn::Axes axes{true, false, true};
  const int rounds = std::max(1, 3'000'000 / pointCount);
  vmb::helios::Frames frames;
  const auto encode = [&] {
    frames.Clear();
    frames.Encode(points, 30000, axes);
    benchmark::DoNotOptimize(frames[0].data());
  };
  encode();
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < frames.Count(); ++i) sizes.push_back(frames[i].size());
  vmb::bench::EncodeAgainstBareCopy(state, pointCount, rounds, encode, sizes);
  state.counters["dac_frames"] = double(sizes.size());
}
BENCHMARK(BM_HeliosEncodeAgainstBareCopy)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
