// A million points through each DAC point driver, against a bare loop doing the same port
// writes through the same port; and the busy-wait's counts per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchSupport.h"
#include "output/DacSettings.h"
#include "output/PointDrivers.h"
#include "output/PortAccess.h"
#include "output/Registers.h"
#include "support/OutputFakes.h"

namespace {

using vmb::bench::SecondsOf;
constexpr std::int32_t kPoints = 1'000'000;

// Port access on LPT1 whose real port only counts, and the drivers over it.
struct Rig : vmb::test::CountingPortAccess<> {
  Rig() { settings.BaseAddress = 888; }
  vmb::DacSettings settings;
  vmb::PointDrivers drivers{port, settings};
};

// The coordinates of point `i`: every value of X and Y comes up.
std::uint8_t XOf(std::int32_t i) {
  return std::uint8_t(i);
}
std::uint8_t YOf(std::int32_t i) {
  return std::uint8_t(i >> 8);
}

void BareNormDac08(vmb::PortAccess& port, std::uint16_t base, std::int32_t i) {
  const std::uint8_t control = i & 1 ? vmb::kControlBlank : vmb::kControlLit;
  port.SetPortVal(vmb::DataRegister(base), XOf(i), 1);
  port.SetPortVal(vmb::ControlRegister(base), control | vmb::kNormDac08TakeX, 1);
  port.SetPortVal(vmb::DataRegister(base), YOf(i), 1);
  port.SetPortVal(vmb::ControlRegister(base), control | vmb::kNormDac08TakeY, 1);
  port.SetPortVal(vmb::ControlRegister(base), control, 1);
}

void BareDac0832(vmb::PortAccess& port, std::uint16_t base, std::int32_t i) {
  port.SetPortVal(vmb::DataRegister(base), XOf(i), 1);
  port.SetPortVal(vmb::ControlRegister(base), vmb::kDac0832TakeX, 1);
  port.SetPortVal(vmb::DataRegister(base), YOf(i), 1);
  port.SetPortVal(vmb::ControlRegister(base), vmb::kDac0832TakeY, 1);
  port.SetPortVal(vmb::DataRegister(base), std::uint8_t(i & 0x0F), 1);
  port.SetPortVal(vmb::ControlRegister(base), vmb::kDac0832TakeZ, 1);
}

// Times a million points sent by `driverPoint` and by `barePoint`, both with Delay 0.
template <typename DriverPoint, typename BarePoint>
void MeasurePoints(benchmark::State& state, DriverPoint driverPoint, BarePoint barePoint) {
  Rig rig;
  double driverSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    rig.real->writes = 0;
    const double seconds = SecondsOf([&] {
      for (std::int32_t i = 0; i < kPoints; ++i) driverPoint(rig.drivers, i);
    });
    const std::int64_t driverWrites = rig.real->writes;
    rig.real->writes = 0;
    const std::uint16_t base = std::uint16_t(rig.settings.BaseAddress);
    bareSeconds += SecondsOf([&] {
      for (std::int32_t i = 0; i < kPoints; ++i) barePoint(rig.port, base, i);
    });
    if (driverWrites != rig.real->writes) {
      state.SkipWithError("the driver and the bare loop made different writes");
      break;
    }
    driverSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double points = double(state.iterations()) * kPoints;
  state.SetItemsProcessed(std::int64_t(points));
  state.counters["ns_per_point"] = driverSeconds / points * 1e9;
  state.counters["bare_ns_per_point"] = bareSeconds / points * 1e9;
  state.counters["driver_to_bare_ratio"] = driverSeconds / bareSeconds;
}

void BM_NormDac08MillionPoints(benchmark::State& state) {
  MeasurePoints(
      state,
      [](vmb::PointDrivers& drivers, std::int32_t i) {
        drivers.SendPointNormDac08(XOf(i), YOf(i), i & 1 ? vmb::kControlBlank : vmb::kControlLit,
                                   0);
      },
      BareNormDac08);
}
BENCHMARK(BM_NormDac08MillionPoints)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Dac0832MillionPoints(benchmark::State& state) {
  MeasurePoints(
      state,
      [](vmb::PointDrivers& drivers, std::int32_t i) {
        drivers.SendPointDac0832(XOf(i), YOf(i), std::uint8_t(i & 0x0F), 0);
      },
      BareDac0832);
}
BENCHMARK(BM_Dac0832MillionPoints)->UseManualTime()->Unit(benchmark::kMillisecond);

// One parked point whose wait is the given count: the counts per second that the calibration
// measures. The count stays proportional to the time, so the wait is neither dropped nor cut.
void BM_BusyWaitCounts(benchmark::State& state) {
  const std::int32_t counts = std::int32_t(state.range(0));
  Rig rig;
  double seconds = 0;
  for (auto _ : state) {
    const double wait = SecondsOf([&] {
      rig.drivers.SendPointNormDac08(vmb::kCentre, vmb::kCentre, vmb::kControlBlank, counts);
    });
    if (rig.drivers.NormDac08Counter() != counts) {
      state.SkipWithError("the wait did not reach its count");
      break;
    }
    seconds += wait;
    state.SetIterationTime(wait);
  }
  state.counters["counts_per_s"] = double(state.iterations()) * counts / seconds;
  state.counters["ns_per_count"] = seconds / (double(state.iterations()) * counts) * 1e9;
}
BENCHMARK(BM_BusyWaitCounts)
    ->Arg(10'000'000)
    ->Arg(100'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
