// The Helios output's encoding: frames of 500 to 30,000 points packed into the DAC's frames (split
// above 4,095 points), against a bare copy of the same number of bytes in pieces of the same sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/BenchSupport.h"
#include "output/helios/HeliosPackets.h"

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

void BM_HeliosEncodeAgainstBareCopy(benchmark::State& state) {
  const int pointCount = int(state.range(0));
  const std::vector<vmb::OutputPoint> points = PointsOf(pointCount);
  const vmb::idn::Axes axes{true, false, true};
  const int rounds = std::max(1, 3'000'000 / pointCount);
  vmb::helios::Frames frames;
  const auto encode = [&] {
    frames.Clear();
    frames.Encode(points, 30000, axes);
  };
  encode();
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < frames.Count(); ++i) sizes.push_back(frames[i].size());
  const std::vector<std::uint8_t> source(frames.TotalBytes(), 0x5A);
  std::vector<std::uint8_t> copy(source.size());

  double encodeSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    const double seconds = SecondsOf([&] {
      for (int r = 0; r < rounds; ++r) {
        encode();
        benchmark::DoNotOptimize(frames[0].data());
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
  const double encoded = double(pointCount) * rounds * double(state.iterations());
  state.counters["points_per_s"] = encoded / encodeSeconds;
  state.counters["bare_points_per_s"] = encoded / bareSeconds;
  state.counters["to_bare_rate_ratio"] = bareSeconds / encodeSeconds;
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
