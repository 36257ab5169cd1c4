// One refresh of the laser view at its most (the fade of the whole image and the path through
// the most points a refresh draws), against a bare limit: clearing the image and stepping the
// same moves pixel by pixel into it, without antialiasing or blending.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLine>
#include <cstdlib>
#include <vector>

#include "bench/BenchSupport.h"
#include "output/ui/LaserView.h"

namespace {

using vmb::LaserPoint;
using vmb::LaserView;
using vmb::bench::SecondsOf;

// Points scattered over the whole field in the seven laser colours, one in eight dark.
std::vector<LaserPoint> ScatteredPoints(std::size_t count) {
  std::vector<LaserPoint> points;
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245 + 12345;
    points.push_back({std::uint8_t(seed >> 24), std::uint8_t(seed >> 16), i % 8 != 0,
                      std::uint8_t(2 * (1 + i / 32 % 7))});
  }
  return points;
}

int Pixel(int v) {
  return (v * LaserView::kPixels + LaserView::kPixels / 2) / 256;
}

void BareMoves(QImage& image, const std::vector<LaserPoint>& points) {
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const int stride = int(image.bytesPerLine() / 4), last = LaserView::kPixels - 1;
  LaserPoint from{128, 128, false, 0};
  for (const LaserPoint& to : points) {
    int x = std::min(Pixel(from.x), last), y = std::min(Pixel(255 - from.y), last);
    const int x1 = std::min(Pixel(to.x), last), y1 = std::min(Pixel(255 - to.y), last);
    from = to;
    if (!to.lit) continue;
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    for (int error = dx + dy;;) {
      bits[y * stride + x] = qRgb(255, 0, 0);
      if (x == x1 && y == y1) break;
      const int twice = 2 * error;
      if (twice >= dy) error += dy, x += sx;
      if (twice <= dx) error += dx, y += sy;
    }
  }
}

void BM_LaserViewRefresh(benchmark::State& state) {
  const std::vector<LaserPoint> points = ScatteredPoints(std::size_t(state.range(0)));
  QImage image(LaserView::kPixels, LaserView::kPixels, QImage::Format_RGB32);
  image.fill(Qt::black);
  QImage bare = image;
  double viewSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    const double seconds = SecondsOf([&] {
      vmb::FadeLaserImage(image, 1.0 / 60);
      LaserPoint beam{128, 128, false, 0};
      vmb::DrawLaserPath(image, beam, points);
    });
    bareSeconds += SecondsOf([&] {
      bare.fill(Qt::black);
      BareMoves(bare, points);
    });
    viewSeconds += seconds;
    benchmark::DoNotOptimize(image.constBits());
    benchmark::DoNotOptimize(bare.constBits());
    state.SetIterationTime(seconds);
  }
  state.counters["bare_s"] = bareSeconds / double(state.iterations());
  state.counters["to_bare_ratio"] = viewSeconds / bareSeconds;
  // The share of a 60 Hz screen frame that one refresh takes from the output's event pump.
  state.counters["of_60Hz_frame"] = viewSeconds / double(state.iterations()) * 60;
}
BENCHMARK(BM_LaserViewRefresh)
    ->Arg(600)
    ->Arg(LaserView::kMostDrawn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
