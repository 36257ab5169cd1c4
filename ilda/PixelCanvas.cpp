/*
 * Draws lines and fills on 32-bit pixels in memory. PixelCanvas owns a square buffer and hands it,
 * with its range, to free functions that accept any PixelRows, so pixels held elsewhere can get
 * identical lines.
 */
#include "ilda/PixelCanvas.h"

#include <algorithm>

namespace vmb {
namespace {

// Adding half of `range` before the division rounds to the nearest pixel: with range 256 and last
// 299, 128 gives 38400 / 256 = 150, and 256 gives 299.
int ToPixel(int v, int last, int range) {
  return (v * last + range / 2) / range;
}

}  // namespace

void DrawPixelLine(const PixelRows& rows, int range, int x0, int y0, int x1, int y1,
                   std::uint32_t pixel) {
  const int last = rows.width - 1;
  const int x = ToPixel(x0, last, range), y = ToPixel(y0, last, range);
  const int toX = ToPixel(x1, last, range), toY = ToPixel(y1, last, range);
  ForEachLinePixel(x, y, toX, toY, [&rows, pixel](int px, int py) {
    if (px >= 0 && py >= 0 && px < rows.width && py < rows.height)
      rows.bits[py * rows.stride + px] = pixel;
  });
}

void FillPixels(const PixelRows& rows, std::uint32_t pixel) {
  for (int y = 0; y < rows.height; ++y) std::fill_n(rows.bits + y * rows.stride, rows.width, pixel);
}

PixelCanvas::PixelCanvas(int range, int pixels)
    : range_(range),
      pixels_(pixels),
      bits_(std::size_t(pixels) * std::size_t(pixels), PixelOf(0)) {}

void PixelCanvas::Clear(Rgb background) {
  FillPixels(Rows(), PixelOf(background));
}

void PixelCanvas::Line(int x0, int y0, int x1, int y1, Rgb colour) {
  DrawPixelLine(Rows(), range_, x0, y0, x1, y1, PixelOf(colour));
}

}  // namespace vmb
