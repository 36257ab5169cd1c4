// vmb info on large files, each run its own process: the files' checks and walks to vmb's
// exit, against a minimal QtCore program started in the same way that takes the same files
// with the faster of the bare floors of a walk (the mapped header walk, a plain read). Runs
// are interleaved; every run's pair is compared, and the worst pair is reported beside the
// means.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/FramesFile.h"
#include "bench/ProcessRuns.h"

namespace {

using vmb::bench::ExitMs;
using vmb::bench::Run;
using vmb::bench::Spawn;

// Each run takes the file this many times, as `vmb info *.ild` takes a folder of such files.
constexpr int kCopies = 8;

// The count the run printed, or -1 when it failed.
long long PrintedCount(const Run& run) {
  return run.ok ? std::atoll(run.out.c_str()) : -1;
}

// How often vmb's lines say that `sections` were walked to an end section.
int WalksReported(const std::string& out, std::int64_t sections) {
  const std::string said =
      ", " + std::to_string(sections) + " sections walked, ended by end-section\n";
  int found = 0;
  for (std::size_t at = out.find(said); at != std::string::npos; at = out.find(said, at + 1))
    ++found;
  return found;
}

void BM_VmbInfoOnLargeFiles(benchmark::State& state) {
  const int points = int(state.range(0));
  const int frames = int(state.range(1));
  vmb::test::TempDir dir;
  const std::string path = vmb::bench::WriteFrames(dir, points, frames);
  if (path.empty()) {
    state.SkipWithError("the frames could not be written");
    return;
  }
  const auto bytes = (long long)std::filesystem::file_size(path);
  std::vector<std::string> info = {VMB_CLI, "info"}, mapped = {VMB_PROBE_WALK, "--mapped"},
                           read = {VMB_PROBE_WALK, "--read"};
  for (int i = 0; i < kCopies; ++i)
    for (std::vector<std::string>* run : {&info, &mapped, &read}) run->push_back(path);
  // Once each before measuring, so that all find the file and their libraries in the page cache.
  for (const std::vector<std::string>* run : {&info, &mapped, &read}) Spawn(*run, "");

  bool walked = true;
  vmb::bench::Compare(state, "vmb_info_ms", "bare_walk_ms", [&] {
    const Run real = Spawn(info, "");
    const Run bareMapped = Spawn(mapped, "");
    const Run bareRead = Spawn(read, "");
    walked = walked && WalksReported(real.out, frames) == kCopies &&
             PrintedCount(bareMapped) == (long long)kCopies * frames &&
             PrintedCount(bareRead) == kCopies * bytes;
    return std::pair{ExitMs(real), std::min(ExitMs(bareMapped), ExitMs(bareRead))};
  });
  if (!walked) state.SkipWithError("a run did not walk or read every file to its end");
  state.counters["file_mb"] = double(bytes) / 1e6;
}
BENCHMARK(BM_VmbInfoOnLargeFiles)
    ->Args({500, 20000})
    ->Args({5000, 3000})
    ->Args({30000, 2000})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
