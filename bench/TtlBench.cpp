// The colour byte of a million points as output sends it with each DAC0832 or PWM point, through
// the TTL table's own routine, against a bare loop doing the same lookup inline.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSupport.h"
#include "output/TtlTable.h"

namespace {

using vmb::bench::SecondsOf;

constexpr std::size_t kPoints = 1'000'000;

struct Point {
  std::uint8_t color, status;
};

// Since 7 is odd, any 256 points in a row cover all 256 colours. Every fifth point, from point 0,
// has status bit 0x40 set, so both branches of the lookup are taken.
std::vector<Point> MixedPoints() {
  std::vector<Point> points(kPoints);
  for (std::size_t i = 0; i < points.size(); ++i)
    points[i] = {std::uint8_t(i * 7), std::uint8_t(i % 5 == 0 ? 0x40 : 0)};
  return points;
}

vmb::TtlSettings MixedTable() {
  vmb::TtlSettings ttl;
  // The product wraps to a byte: entry 7 holds 259 - 256 = 3.
  for (std::size_t i = 0; i < ttl.TtlTable.size(); ++i) ttl.TtlTable[i] = std::uint8_t(i * 37);
  return ttl;
}

void BM_LaserColorByte(benchmark::State& state) {
  const std::vector<Point> points = MixedPoints();
  const vmb::TtlSettings ttl = MixedTable();
  double workSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    // A sum is at most 1,000,000 * 255, which fits 32 bits without wrapping.
    unsigned work = 0, bare = 0;
    const double seconds = SecondsOf([&] {
      for (const Point& p : points) work += vmb::LaserColorByte(ttl, p.color, p.status);
      // Using the sum keeps the compiler from dropping the loop as dead code.
      benchmark::DoNotOptimize(work);
    });
    bareSeconds += SecondsOf([&] {
      // Bit 0 is set when 0x40 is clear: point 2 has colour 14, entry 518 - 512 = 6, giving 7.
      for (const Point& p : points)
        bare += unsigned(((p.status & 0x40) != 0 ? 0 : 1) | ttl.TtlTable[p.color]);
      benchmark::DoNotOptimize(bare);
    });
    workSeconds += seconds;
    if (work != bare) state.SkipWithError("the routine and the bare loop disagree");
    // Only the routine's time is reported as the iteration's; the bare loop shows up in the
    // counters alone.
    state.SetIterationTime(seconds);
  }
  state.counters["ns_per_point"] = workSeconds * 1e9 / double(kPoints * state.iterations());
  state.counters["bare_ns_per_point"] = bareSeconds * 1e9 / double(kPoints * state.iterations());
  state.counters["to_bare_ratio"] = workSeconds / bareSeconds;
}
BENCHMARK(BM_LaserColorByte)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
