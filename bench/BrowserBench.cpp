// Listing a directory of 10,000 small ILDA files and drawing its first page of thumbnails,
// against a plain listing of the names in the same directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Browser.h"
#include "bench/BenchSupport.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::SecondsOf;
constexpr int kFiles = 10000;

// Thumbnails and labels that go nowhere; the lines are only counted.
class NullBrowser : public vmb::BrowserView, public vmb::Canvas {
 public:
  vmb::Canvas& Thumbnail(int) override { return *this; }
  void SetNumberText(int, const std::string&) override {}
  void SetPropertiesText(int, const std::string&) override {}
  vmb::Rgb WindowTextColour() const override { return 0; }
  vmb::Rgb ButtonFaceColour() const override { return 0xF0F0F0; }
  void Clear(vmb::Rgb) override {}
  void Line(int, int, int, int, vmb::Rgb) override { ++lines; }
  long long lines = 0;
};

// The directory is written once for the whole run: 10,000 files of two 2D frames of 20 points.
const std::filesystem::path& Directory() {
  static vmb::test::TempDir dir;
  static const bool written = [] {
    vmb::test::IldaBuilder builder;
    const std::vector<std::uint8_t> bytes = builder.FrameOf(1, 20).FrameOf(1, 20).End().Bytes();
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "clip%05d.ild", (i * 7919) % kFiles);
      vmb::test::WriteAllBytes(dir / name, bytes);
    }
    return true;
  }();
  (void)written;
  return dir.path();
}

std::vector<std::string> PlainListing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  return names;
}

void BM_ListDirectoryAndFirstPage(benchmark::State& state) {
  const std::string dir = Directory().string();
  double browseSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    vmb::AppState app;
    NullBrowser view;
    const double browse = SecondsOf([&] {
      vmb::ListDirectory(app.Browser, vmb::ListIldaFiles(dir));
      vmb::ShowBrowserPage(app, 0, view);
    });
    std::size_t plainCount = 0;
    plainSeconds += SecondsOf([&] { plainCount = PlainListing(dir).size(); });
    browseSeconds += browse;
    benchmark::DoNotOptimize(view.lines);
    benchmark::DoNotOptimize(plainCount);
    if (app.Browser.LastFileIndex != kFiles - 1 || plainCount != std::size_t(kFiles) ||
        view.lines != 12 * 20)
      state.SkipWithError("the browser did not list and draw what it should");
    state.SetIterationTime(browse);
  }
  state.counters["plain_listing_ms"] = 1000 * plainSeconds / double(state.iterations());
  state.counters["browse_to_listing_ratio"] = browseSeconds / plainSeconds;
}
BENCHMARK(BM_ListDirectoryAndFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a change of the listed directory costs: the directory read again and the page on view
// (row 800 of 1,667) drawn again where it stood.
void BM_RereadKeepingThePage(benchmark::State& state) {
  const std::string dir = Directory().string();
  constexpr int kRow = 800;
  vmb::AppState app;
  vmb::ListDirectory(app.Browser, vmb::ListIldaFiles(dir));
  app.Browser.ScrollValue = kRow;
  double rereadSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    NullBrowser view;
    int row = -1;
    const double reread = SecondsOf([&] {
      row = vmb::RelistDirectory(app.Browser, vmb::ListIldaFiles(dir));
      vmb::ShowBrowserPage(app, row, view);
    });
    std::size_t plainCount = 0;
    plainSeconds += SecondsOf([&] { plainCount = PlainListing(dir).size(); });
    rereadSeconds += reread;
    benchmark::DoNotOptimize(view.lines);
    benchmark::DoNotOptimize(plainCount);
    if (row != kRow || plainCount != std::size_t(kFiles) || view.lines != 12 * 20)
      state.SkipWithError("the browser did not keep and draw its page");
    state.SetIterationTime(reread);
  }
  state.counters["plain_listing_ms"] = 1000 * plainSeconds / double(state.iterations());
  state.counters["reread_to_listing_ratio"] = rereadSeconds / plainSeconds;
}
BENCHMARK(BM_RereadKeepingThePage)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
