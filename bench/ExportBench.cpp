// Exporting a show of a few hundred megabytes, against a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "bench/BenchSupport.h"
#include "show/ShowExport.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::PlainCopy;
using vmb::bench::SecondsOf;

void BM_ExportOfAShowOf320MB(benchmark::State& state) {
  vmb::test::TempDir dir;
  // 2,000 frames of 1,000 points: 16 MB of source; four entries of all its frames, each frame
  // repeated five times: 40,000 frames, 321 MB written.
  vmb::test::IldaBuilder builder;
  for (int i = 0; i < 2000; ++i) builder.FrameOf(0, 1000, std::uint8_t(i % 64));
  const std::string source = builder.End().WriteTo(dir / "source.ild");
  vmb::ShowState show;
  for (int i = 0; i < 4; ++i)
    vmb::AddShowItem(show, {9, 5, 1, 2000, 1, 1 + 1999 * 8032, 0, source});
  const std::string exported = (dir / "show.ild").string();
  const std::string copied = (dir / "copy.ild").string();

  vmb::NullExportProgress progress;
  vmb::NullEventPump pump;
  const bool neverStopped = false;
  double exportSeconds = 0, copySeconds = 0, copyFileSeconds = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    vmb::ExportResult result;
    const double seconds =
        SecondsOf([&] { result = vmb::ExportShow(show, exported, progress, pump, neverStopped); });
    if (!result.ok()) {
      state.SkipWithError(result.status.message().c_str());
      break;
    }
    bytes = result.bytes;
    bool copiedOk = false;
    copySeconds += SecondsOf([&] { copiedOk = PlainCopy(exported, copied); });
    if (!copiedOk) {
      state.SkipWithError("the plain copy failed");
      break;
    }
    // The library's copy (which may copy inside the kernel and does not sync) for reference.
    copyFileSeconds += SecondsOf([&] {
      std::filesystem::copy_file(exported, copied,
                                 std::filesystem::copy_options::overwrite_existing);
    });
    exportSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double n = double(state.iterations());
  state.SetBytesProcessed(std::int64_t(n) * bytes);
  state.counters["MB"] = double(bytes) / 1e6;
  state.counters["plain_copy_s"] = copySeconds / n;
  state.counters["export_to_copy_ratio"] = exportSeconds / copySeconds;
  state.counters["copy_file_s"] = copyFileSeconds / n;
}
BENCHMARK(BM_ExportOfAShowOf320MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
