// The browser's first page of 12 large files, drawn for real: the page walked as the program
// walks it (each file's first header and first frame read, its points drawn through the
// thumbnails' canvas) in the real browser panel, and the thumbnails painted. The bare limit:
// the same frames' lines, already in pixels, stepped into twelve images.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLine>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/Browser.h"
#include "app/ui/BrowserPanel.h"
#include "bench/BenchSupport.h"
#include "bench/OffscreenApp.h"
#include "ilda/FrameDrawing.h"
#include "ilda/ui/ImageCanvas.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::SecondsOf;
constexpr int kFiles = 12;
constexpr int kPoints = 32767;
constexpr int kFramesPerFile = 20;  // about 5 MB a file

// Frames of points scattered over the whole field in a few colours, none blanked.
std::vector<vmb::test::TestPoint> Scattered(std::uint32_t seed) {
  std::vector<vmb::test::TestPoint> points;
  for (int i = 0; i < kPoints; ++i) {
    seed = seed * 1103515245 + 12345;
    points.push_back({std::int16_t(seed >> 16), std::int16_t(seed), 0, std::uint8_t(i / 64 % 8)});
  }
  return points;
}

const vmb::test::TempDir& Folder() {
  static vmb::test::TempDir dir;
  static const bool written = [] {
    for (int f = 0; f < kFiles; ++f) {
      vmb::test::IldaBuilder builder;
      for (int i = 0; i < kFramesPerFile; ++i)
        builder.Frame(0, Scattered(std::uint32_t(f * 100 + i)));
      char name[32];
      std::snprintf(name, sizeof name, "large%02d.ild", f);
      builder.End().WriteTo(dir / name);
    }
    return true;
  }();
  (void)written;
  return dir;
}

// Records the lines of a thumbnail in its pixels, as the canvas maps them.
class LineRecorder : public vmb::Canvas {
 public:
  void Clear(vmb::Rgb) override {}
  void Line(int x0, int y0, int x1, int y1, vmb::Rgb colour) override {
    const auto pixel = [](int v) {
      return (v * (vmb::kThumbnailPixels - 1) + vmb::kThumbnailRange / 2) / vmb::kThumbnailRange;
    };
    lines.emplace_back(pixel(x0), pixel(y0), pixel(x1), pixel(y1));
    colours.push_back(vmb::ToQRgb(colour));
  }
  std::vector<QLine> lines;
  std::vector<QRgb> colours;
};

void BareLines(QImage& image, const LineRecorder& recorded) {
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const int stride = int(image.bytesPerLine() / 4);
  for (std::size_t i = 0; i < recorded.lines.size(); ++i) {
    const QLine& line = recorded.lines[i];
    int x = line.x1(), y = line.y1();
    const int x1 = line.x2(), y1 = line.y2();
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    for (int error = dx + dy;;) {
      bits[y * stride + x] = recorded.colours[i];
      if (x == x1 && y == y1) break;
      const int twice = 2 * error;
      if (twice >= dy) error += dy, x += sx;
      if (twice <= dx) error += dx, y += sy;
    }
  }
}

void BM_BrowserPageOfLargeFiles(benchmark::State& state) {
  vmb::bench::OffscreenApp();
  const std::string dir = Folder().path().string();
  vmb::AppState app;
  for (int i = 0; i < 256; ++i) app.Colors.PreviewPalette[i] = vmb::MakeRgb(200, i, 255 - i);
  vmb::ListDirectory(app.Browser, vmb::ListIldaFiles(dir));
  std::vector<LineRecorder> recorded(kFiles);
  for (int f = 0; f < kFiles; ++f)
    vmb::DrawThumbnail(app.Browser.BrowserFiles[std::size_t(f)], recorded[std::size_t(f)],
                       app.Colors);
  std::vector<QImage> bare(
      kFiles, QImage(vmb::kThumbnailPixels, vmb::kThumbnailPixels, QImage::Format_RGB32));
  vmb::BrowserPanel panel;
  panel.show();
  QApplication::processEvents();

  double pageSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    const double seconds = SecondsOf([&] {
      vmb::ShowBrowserPage(app, 0, panel);
      for (vmb::DrawingBox* box : panel.PicIcon) box->repaint();
    });
    bareSeconds += SecondsOf([&] {
      for (int f = 0; f < kFiles; ++f) {
        bare[std::size_t(f)].fill(Qt::black);
        BareLines(bare[std::size_t(f)], recorded[std::size_t(f)]);
      }
    });
    pageSeconds += seconds;
    benchmark::DoNotOptimize(bare.front().constBits());
    if (recorded.front().lines.size() != std::size_t(kPoints) || !app.Browser.SlotHasFile[11])
      state.SkipWithError("the page did not draw every file");
    state.SetIterationTime(seconds);
  }
  state.counters["bare_lines_ms"] = 1000 * bareSeconds / double(state.iterations());
  state.counters["to_bare_ratio"] = pageSeconds / bareSeconds;
}
BENCHMARK(BM_BrowserPageOfLargeFiles)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
