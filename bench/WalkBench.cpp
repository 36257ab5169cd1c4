// Walking an ILDA file section by section, counting its sections as vmb info does, and indexing
// it as the item dialog does, against the faster of a bare walk over the same file mapped into
// memory and a plain read of it, for frames of several sizes.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BareWalk.h"
#include "bench/BenchSupport.h"
#include "bench/FramesFile.h"
#include "ilda/IldaFile.h"
#include "show/FrameIndex.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::SecondsOf;
using vmb::bench::WriteFrames;

// Runs `work` (which gives the sections it met) beside both bare floors, interleaved, and
// reports them and the ratio to the faster floor of each round.
template <typename Work>
void AgainstBareWalk(benchmark::State& state, const std::string& path, int frames, Work work) {
  if (path.empty()) return;  // the run has already failed
  double workSeconds = 0, mappedSeconds = 0, readSeconds = 0, limitSeconds = 0;
  const auto fileBytes = std::int64_t(std::filesystem::file_size(path));
  for (auto _ : state) {
    std::size_t met = 0;
    const double seconds = SecondsOf([&] { met = work(); });
    const vmb::bench::BareWalkTimes bare = vmb::bench::TimeBareWalks(path);
    workSeconds += seconds;
    mappedSeconds += bare.mappedSeconds;
    readSeconds += bare.readSeconds;
    limitSeconds += bare.Faster();
    state.SetIterationTime(seconds);
    if (met != std::size_t(frames) || bare.sections != std::size_t(frames)) {
      state.SkipWithError("a walk did not reach every frame");
      return;
    }
    if (bare.bytes != fileBytes) {
      state.SkipWithError("the plain read did not read the whole file");
      return;
    }
  }
  const double n = double(state.iterations());
  state.counters["frames"] = frames;
  state.counters["mapped_walk_s"] = mappedSeconds / n;
  state.counters["plain_read_s"] = readSeconds / n;
  state.counters["to_bare_ratio"] = workSeconds / limitSeconds;
}

// Frames of `points` points written to a file of about 100 MB, or the run fails.
struct FramesFile {
  explicit FramesFile(benchmark::State& state)
      : frames(vmb::bench::FramesForAbout100MB(int(state.range(0)))),
        path(WriteFrames(dir, int(state.range(0)), frames)) {
    if (path.empty()) state.SkipWithError("the frames could not be written");
  }
  vmb::test::TempDir dir;
  int frames;
  std::string path;
};

void BM_Walk(benchmark::State& state) {
  const FramesFile file(state);
  AgainstBareWalk(state, file.path, file.frames, [&] {
    vmb::IldaReader reader;
    (void)reader.Open(file.path);
    return vmb::WalkSections(reader).sections.size();
  });
}
BENCHMARK(BM_Walk)->Arg(100)->Arg(500)->Arg(1500)->Arg(32767)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void BM_CountSections(benchmark::State& state) {
  const FramesFile file(state);
  AgainstBareWalk(state, file.path, file.frames, [&] {
    vmb::IldaReader reader;
    (void)reader.Open(file.path);
    return std::size_t(vmb::CountSections(reader).sections);
  });
}
BENCHMARK(BM_CountSections)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1500)
    ->Arg(32767)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_FrameIndex(benchmark::State& state) {
  const FramesFile file(state);
  AgainstBareWalk(state, file.path, file.frames, [&] {
    const vmb::IndexedFile indexed = vmb::IndexFile(file.path, 9, 1);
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
