// Walking an ILDA file section by section and indexing it as the item dialog does, against a
// bare walk over the same file mapped into memory, for frames of several sizes.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/MappedWalk.h"
#include "ilda/IldaFile.h"
#include "show/FrameIndex.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::SecondsOf;

std::string WriteFrames(const vmb::test::TempDir& dir, int points, int frames) {
  vmb::test::IldaBuilder builder;
  for (int i = 0; i < frames; ++i) builder.FrameOf(i % 2 == 0 ? 0 : 1, points);
  return builder.End().Total(std::uint16_t(frames)).WriteTo(dir / "frames.ild");
}

// Runs `work` (which gives the sections it met) beside the mapped walk, interleaved, and
// reports both and their ratio.
template <typename Work>
void AgainstMappedWalk(benchmark::State& state, const std::string& path, int frames, Work work) {
  double workSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    std::size_t met = 0, bare = 0;
    const double seconds = SecondsOf([&] { met = work(); });
    bareSeconds += SecondsOf([&] { bare = vmb::bench::MappedWalk(path); });
    workSeconds += seconds;
    if (met != std::size_t(frames) || bare != std::size_t(frames))
      state.SkipWithError("a walk did not reach every frame");
    state.SetIterationTime(seconds);
  }
  state.counters["frames"] = frames;
  state.counters["mapped_walk_s"] = bareSeconds / double(state.iterations());
  state.counters["to_mapped_walk_ratio"] = workSeconds / bareSeconds;
}

void BM_Walk(benchmark::State& state) {
  const int points = int(state.range(0));
  const int frames = vmb::bench::FramesForAbout100MB(points);
  vmb::test::TempDir dir;
  const std::string path = WriteFrames(dir, points, frames);
  AgainstMappedWalk(state, path, frames, [&] {
    vmb::IldaReader reader;
    (void)reader.Open(path);
    return vmb::WalkSections(reader).sections.size();
  });
}
BENCHMARK(BM_Walk)->Arg(100)->Arg(500)->Arg(1500)->Arg(32767)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void BM_FrameIndex(benchmark::State& state) {
  const int points = int(state.range(0));
  const int frames = vmb::bench::FramesForAbout100MB(points);
  vmb::test::TempDir dir;
  const std::string path = WriteFrames(dir, points, frames);
  AgainstMappedWalk(state, path, frames, [&] {
    const vmb::IndexedFile indexed = vmb::IndexFile(path, 9, 1);
    benchmark::DoNotOptimize(indexed.index.MarkedDuration);
    return std::size_t(indexed.status ? indexed.index.Walked : 0);
  });
}
BENCHMARK(BM_FrameIndex)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1500)
    ->Arg(32767)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
