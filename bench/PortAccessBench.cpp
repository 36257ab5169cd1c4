// A million control-register writes through port access, which picks the device for each
// address, against the same writes made straight to that device: the real port at LPT1 (a port
// that only counts) and, for LPT2 where it has no register, the virtual DAC.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchSupport.h"
#include "output/PortAccess.h"
#include "output/Registers.h"
#include "output/VirtualDac.h"
#include "support/OutputFakes.h"

namespace {

using vmb::bench::SecondsOf;
constexpr std::int32_t kWrites = 1'000'000;

// A counting port that holds only the eight registers of LPT1.
class Lpt1Port : public vmb::test::CountingPort {
 public:
  bool Holds(std::uint16_t address) const override { return address >= 888 && address < 896; }
};
using Rig = vmb::test::CountingPortAccess<Lpt1Port>;

// `device` gives the device that the writes at `base` reach; the counting port's tally says
// whether port access sent them there too.
template <typename Device>
void AgainstDirectWrites(benchmark::State& state, std::uint16_t base, Device& device,
                         bool reachesRealPort) {
  Rig rig;
  const std::uint16_t control = vmb::ControlRegister(base);
  double routedSeconds = 0, directSeconds = 0;
  for (auto _ : state) {
    const double seconds = SecondsOf([&] {
      for (std::int32_t i = 0; i < kWrites; ++i)
        benchmark::DoNotOptimize(rig.port.SetPortVal(control, std::uint32_t(i), 1));
    });
    vmb::PortIo& direct = device(rig);
    directSeconds += SecondsOf([&] {
      for (std::int32_t i = 0; i < kWrites; ++i)
        benchmark::DoNotOptimize(direct.WriteByte(control, std::uint8_t(i)));
    });
    routedSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  const std::int64_t routedToReal = reachesRealPort ? rig.real->writes / 2 : rig.real->writes;
  if (routedToReal != (reachesRealPort ? std::int64_t(state.iterations()) * kWrites : 0))
    state.SkipWithError("the writes did not reach the device they belong to");
  state.counters["ns_per_write"] = routedSeconds * 1e9 / (double(state.iterations()) * kWrites);
  state.counters["direct_ns_per_write"] =
      directSeconds * 1e9 / (double(state.iterations()) * kWrites);
  state.counters["to_direct_ratio"] = routedSeconds / directSeconds;
}

void BM_PortWritesToTheRealPort(benchmark::State& state) {
  auto device = [](Rig& rig) -> vmb::PortIo& { return *rig.real; };
  AgainstDirectWrites(state, 888, device, true);
}
BENCHMARK(BM_PortWritesToTheRealPort)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PortWritesToTheVirtualDac(benchmark::State& state) {
  vmb::VirtualDac dac;
  auto device = [&](Rig&) -> vmb::PortIo& { return dac; };
  AgainstDirectWrites(state, 632, device, false);
}
BENCHMARK(BM_PortWritesToTheVirtualDac)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
