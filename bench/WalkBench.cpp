// Walking a large ILDA file section by section, against a plain read of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "ilda/IldaFile.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::SecondsOf;

// Reads the whole file in large blocks and touches every byte: the floor for any reader.
std::uint64_t PlainRead(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<unsigned char> buffer(1 << 16);
  std::uint64_t sum = 0;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
    for (std::size_t i = 0; i < n; ++i) sum += buffer[i];
  std::fclose(f);
  return sum;
}

void BM_WalkOf32767Frames(benchmark::State& state) {
  vmb::test::TempDir dir;
  vmb::test::IldaBuilder builder;
  for (int i = 0; i < 32767; ++i) builder.FrameOf(i % 2 == 0 ? 0 : 1, 100);
  const std::string path = builder.End().WriteTo(dir / "big.ild");

  double walkSeconds = 0, readSeconds = 0;
  for (auto _ : state) {
    std::size_t sections = 0;
    const double walk = SecondsOf([&] {
      vmb::IldaReader reader;
      (void)reader.Open(path);
      sections = vmb::WalkSections(reader).sections.size();
    });
    std::uint64_t sum = 0;
    readSeconds += SecondsOf([&] { sum = PlainRead(path); });
    walkSeconds += walk;
    benchmark::DoNotOptimize(sections);
    benchmark::DoNotOptimize(sum);
    if (sections != 32767) state.SkipWithError("the walk did not reach every frame");
    state.SetIterationTime(walk);
  }
  state.counters["plain_read_s"] = readSeconds / double(state.iterations());
  state.counters["walk_to_read_ratio"] = walkSeconds / readSeconds;
}
BENCHMARK(BM_WalkOf32767Frames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
