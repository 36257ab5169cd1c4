// Drawing one frame into the preview box's image through the program's canvas (reading the
// points, their colours and the lines), against a bare loop that writes the same lines' pixels
// straight into a QImage.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "ilda/FrameDrawing.h"
#include "ilda/ui/ImageCanvas.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::SecondsOf;

// A frame of `count` points scattered over the whole field in a few colours, as real frames
// are: every line is drawn, no point is blanked.
std::vector<std::uint8_t> FrameBytes(int count) {
  std::vector<vmb::test::TestPoint> points;
  std::uint32_t seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245 + 12345;
    points.push_back({std::int16_t(seed >> 16), std::int16_t(seed), 0, std::uint8_t(i / 64 % 8)});
  }
  return vmb::test::IldaBuilder().Frame(0, points).Bytes();
}

// The bare limit: the same lines, already in pixels, stepped pixel by pixel into the image.
void BareLines(QImage& image, const std::vector<QLine>& lines, const std::vector<QRgb>& colours) {
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const int stride = int(image.bytesPerLine() / 4);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int x = lines[i].x1(), y = lines[i].y1();
    const int x1 = lines[i].x2(), y1 = lines[i].y2();
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    for (int error = dx + dy;;) {
      bits[y * stride + x] = colours[i];
      if (x == x1 && y == y1) break;
      const int twice = 2 * error;
      if (twice >= dy) error += dy, x += sx;
      if (twice <= dx) error += dx, y += sy;
    }
  }
}

// The pixels where two images of one size differ; all of them when the sizes differ.
int DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return differing;
}

// Records the lines the program draws, mapped to pixels as the canvas maps them.
class LineRecorder : public vmb::Canvas {
 public:
  void Clear(vmb::Rgb) override {}
  void Line(int x0, int y0, int x1, int y1, vmb::Rgb colour) override {
    const auto pixel = [](int v) {
      return (v * (vmb::kPreviewPixels - 1) + vmb::kPreviewRange / 2) / vmb::kPreviewRange;
    };
    lines.emplace_back(pixel(x0), pixel(y0), pixel(x1), pixel(y1));
    colours.push_back(vmb::ToQRgb(colour));
  }
  std::vector<QLine> lines;
  std::vector<QRgb> colours;
};

void BM_DrawFrame(benchmark::State& state) {
  const int count = int(state.range(0));
  vmb::Palette palette;
  for (int i = 0; i < 256; ++i) palette.PreviewPalette[i] = vmb::MakeRgb(200, i, 255 - i);
  vmb::IldaReader reader(FrameBytes(count));
  LineRecorder recorder;
  vmb::DrawSection(reader, 1, recorder, vmb::FrameScale::Preview256, palette);
  vmb::ImageCanvas canvas(vmb::kPreviewRange, vmb::kPreviewPixels);
  QImage bare(vmb::kPreviewPixels, vmb::kPreviewPixels, QImage::Format_RGB32);
  const auto drawCanvas = [&] {
    canvas.Clear(0);
    vmb::DrawSection(reader, 1, canvas, vmb::FrameScale::Preview256, palette);
  };
  const auto drawBare = [&] {
    bare.fill(Qt::black);
    BareLines(bare, recorder.lines, recorder.colours);
  };
  // The limit counts only if it draws what the canvas draws.
  drawCanvas();
  drawBare();
  if (const int differing = DifferingPixels(canvas.image(), bare); differing != 0) {
    const std::string message =
        "the bare loop's image is not the canvas's: " + std::to_string(differing) +
        " pixels differ, so the bare loop is no limit for this drawing";
    state.SkipWithError(message.c_str());
    return;
  }

  double drawSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    const double seconds = SecondsOf(drawCanvas);
    bareSeconds += SecondsOf(drawBare);
    drawSeconds += seconds;
    benchmark::DoNotOptimize(canvas.image().constBits());
    benchmark::DoNotOptimize(bare.constBits());
    state.SetIterationTime(seconds);
  }
  state.counters["bare_lines_s"] = bareSeconds / double(state.iterations());
  state.counters["to_bare_ratio"] = drawSeconds / bareSeconds;
}
BENCHMARK(BM_DrawFrame)->Arg(10000)->Arg(65535)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
