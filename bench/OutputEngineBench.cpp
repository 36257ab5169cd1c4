// The output engines with a port that does nothing and a delay of 0, against a bare loop doing
// the same port writes through the same port access; and the point rate the virtual DAC sees
// after a calibration, against the rate an item's speed asks for.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "output/Calibration.h"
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
  for (auto _ : state) {
    counting->writes = 0;
    const double seconds = SecondsOf([&] {
      vmb::OutputShowNormDac08({show, dac, ttl, port, drivers, output, view, pump});
    });
    const std::int64_t engineWrites = counting->writes;
    counting->writes = 0;
    bareSeconds += SecondsOf([&] { BareNormDac08Writes(port, points + 1); });
    if (engineWrites != counting->writes) state.SkipWithError("the two made different writes");
    engineSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["points_per_s"] = double(points) * double(state.iterations()) / engineSeconds;
  state.counters["bare_points_per_s"] = double(points) * double(state.iterations()) / bareSeconds;
  state.counters["to_bare_rate_ratio"] = bareSeconds / engineSeconds;
}
BENCHMARK(BM_NormDac08EngineAgainstBareWrites)->UseManualTime()->Unit(benchmark::kMillisecond);

// Calibrates on the virtual DAC, then plays an item of 10K points a second there and measures
// the rate the points arrive at. Beside it, what the gap is made of: the calibration takes its
// whole time per point at a delay of 1000 as the cost of 1000 counts, so the share of that time
// spent on the point's fixed work (its port writes, its conversion) makes every longer delay
// too short by that share; the spin of a long wait on the same drivers gives the true cost of a
// count.
void BM_CalibratedRateOnTheVirtualDac(benchmark::State& state) {
  vmb::test::TempDir dir;
  vmb::test::IldaBuilder().FrameOf(0, 500).End().WriteTo(dir / "calibrate.dat");
  const std::string file =
      vmb::test::IldaBuilder().FrameOf(0, 1000).End().WriteTo(dir / "frame.ild");
  constexpr std::uint8_t kSpeed = 10;
  vmb::ShowState show;
  vmb::AddShowItem(show, {kSpeed, 10, 1, 1, 1, 1, 0, file});
  vmb::DacSettings dac;
  dac.BaseAddress = 888;
  vmb::PortAccess port;  // no real port: the virtual DAC
  port.InitializeWinIo();
  port.virtualDac().Follow(dac);
  vmb::PointDrivers drivers(port, dac);
  vmb::TtlSettings ttl;
  vmb::NullEventPump pump;
  vmb::test::RecordingMessages messages;
  const vmb::PlainDecimalFormat format;
  const bool neverStopped = false;
  constexpr std::int32_t kSpunCounts = 20'000'000;
  double rates = 0, fixedShares = 0, nsPerCount = 0;
  for (auto _ : state) {
    const vmb::Result<vmb::Calibration> calibrated = vmb::RunCalibration(
        {dir.path(), dac, ttl, drivers, pump, [](const std::string&) {}, neverStopped}, messages,
        format);
    if (!calibrated) {
      state.SkipWithError(calibrated.message().c_str());
      break;
    }
    vmb::OutputState output;
    vmb::test::QuietOutputView view;
    (void)port.virtualDac().TakePoints();
    const double seconds = SecondsOf([&] {
      vmb::OutputShowNormDac08({show, dac, ttl, port, drivers, output, view, pump});
    });
    const std::size_t points = port.virtualDac().TakePoints().size();
    rates += double(points) / seconds;
    state.SetIterationTime(seconds);

    const double spun = SecondsOf([&] {
      drivers.SendPointNormDac08(vmb::kCentre, vmb::kCentre, vmb::kControlBlank, kSpunCounts);
    });
    const double countSeconds = spun / kSpunCounts;
    nsPerCount += countSeconds * 1e9;
    fixedShares += 1.0 - 1000.0 * countSeconds * double(calibrated->CalibrationRate);
  }
  const double n = double(state.iterations());
  const double rate = rates / n;
  state.counters["points_per_s"] = rate;
  state.counters["asked_points_per_s"] = kSpeed * 1000.0;
  state.counters["to_asked_ratio"] = rate / (kSpeed * 1000.0);
  state.counters["ns_per_count"] = nsPerCount / n;
  state.counters["calibration_fixed_share"] = fixedShares / n;
}
BENCHMARK(BM_CalibratedRateOnTheVirtualDac)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
