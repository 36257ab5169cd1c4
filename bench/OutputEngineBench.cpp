// The output engines with a port that does nothing and a delay of 0, against a bare loop doing
// the same port writes through the same port access. (The rate after a calibration is
// OutputTimingBench's.)
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSupport.h"
#include "output/OutputEngine.h"
#include "output/Registers.h"
#include "show/ShowList.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"
#include "support/OutputFakes.h"

namespace {

using vmb::bench::SecondsOf;

constexpr int kFramePoints = 30000;
constexpr int kRepeats = 20;

// The Norm DAC 08's five writes a point, `points` times, through port access: the limit for an
// engine. Out of line and aligned, so that where the build happens to place the loop does not
// make the limit faster or slower from one build to the next.
[[gnu::noinline, gnu::aligned(64)]] void BareNormDac08Writes(vmb::PortAccess& port,
                                                             std::int64_t points) {
  for (std::int64_t i = 0; i < points; ++i) {
    const auto x = std::uint8_t(i), y = std::uint8_t(i >> 8);
    port.SetPortVal(vmb::DataRegister(888), x, 1);
    port.SetPortVal(vmb::ControlRegister(888), 4, 1);
    port.SetPortVal(vmb::DataRegister(888), y, 1);
    port.SetPortVal(vmb::ControlRegister(888), 8, 1);
    port.SetPortVal(vmb::ControlRegister(888), 0, 1);
  }
}

// One item: a frame of 30,000 points, played 20 times.
vmb::ShowState ShowOf(const std::string& file, std::uint8_t speed) {
  vmb::ShowState show;
  vmb::AddShowItem(show, {speed, kRepeats, 1, 1, 1, 1, 0, file});
  return show;
}

void BM_NormDac08EngineAgainstBareWrites(benchmark::State& state) {
  vmb::test::TempDir dir;
  const std::string file =
      vmb::test::IldaBuilder().FrameOf(0, kFramePoints).End().WriteTo(dir / "frame.ild");
  const vmb::ShowState show = ShowOf(file, 30);
  vmb::DacSettings dac;
  dac.BaseAddress = 888;
  vmb::test::CountingPortAccess<> access(vmb::kReadyBit);
  vmb::PortAccess& port = access.port;
  vmb::test::CountingPort* counting = access.real;
  vmb::PointDrivers drivers(port, dac);
  vmb::TtlSettings ttl;
  vmb::OutputState output;
  vmb::test::QuietOutputView view;
  vmb::NullEventPump pump;
  const std::int64_t points = std::int64_t(kFramePoints) * kRepeats;

  double engineSeconds = 0, bareSeconds = 0;
  // Each run's ratio to the bare run right after it, on the machine as it then was.
  std::vector<double> pairedRatios;
  for (auto _ : state) {
    counting->writes = 0;
    const double seconds = SecondsOf([&] {
      vmb::OutputShowNormDac08({show, dac, ttl, port, drivers, output, view, pump});
    });
    const std::int64_t engineWrites = counting->writes;
    counting->writes = 0;
    const double bare = SecondsOf([&] { BareNormDac08Writes(port, points + 1); });
    if (engineWrites != counting->writes) state.SkipWithError("the two made different writes");
    pairedRatios.push_back(bare / seconds);
    bareSeconds += bare;
    engineSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["points_per_s"] = double(points) * double(state.iterations()) / engineSeconds;
  state.counters["bare_points_per_s"] = double(points) * double(state.iterations()) / bareSeconds;
  state.counters["to_bare_rate_ratio"] = bareSeconds / engineSeconds;
  // A stall that hits one run of either is not taken for the engine's speed.
  state.counters["median_paired_ratio"] = vmb::bench::MedianOf(pairedRatios);
}
BENCHMARK(BM_NormDac08EngineAgainstBareWrites)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
