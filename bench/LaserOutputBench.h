#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <vector>

#include "bench/BenchSupport.h"
#include "output/FrameOutput.h"

namespace vmb::bench {

// A frame's points as the laser outputs are handed them: each of its own place and colour,
// every fifth blanked.
inline std::vector<OutputPoint> SamplePoints(int count) {
  std::vector<OutputPoint> points(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    points[std::size_t(i)] = {.X = std::int16_t(i * 13),
                              .Y = std::int16_t(-i * 7),
                              .Blanked = i % 5 == 0,
                              .Color = MakeRgb(std::uint8_t(i), 100, 200)};
  return points;
}

// Pacing that never asks for a stop.
struct NeverStop : OutputPacing {
  bool KeepGoing() override { return true; }
};

// Times `encode` of a frame of `pointCount` points, `rounds` times an iteration, against a
// bare copy of as many bytes in the same `pieces` each round, and sets the iteration time and
// the counters points_per_s, bare_points_per_s and to_bare_rate_ratio.
inline void EncodeAgainstBareCopy(benchmark::State& state, int pointCount, int rounds,
                                  const std::function<void()>& encode,
                                  const std::vector<std::size_t>& pieces) {
  std::size_t bytes = 0;
  for (const std::size_t size : pieces) bytes += size;
  const std::vector<std::uint8_t> source(bytes, 0x5A);
  std::vector<std::uint8_t> copy(bytes);
  double encodeSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    const double seconds = SecondsOf([&] {
      for (int r = 0; r < rounds; ++r) encode();
    });
    bareSeconds += SecondsOf([&] {
      for (int r = 0; r < rounds; ++r) {
        std::size_t at = 0;
        for (const std::size_t size : pieces) {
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
}

}  // namespace vmb::bench
