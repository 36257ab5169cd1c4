#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ilda/Canvas.h"

namespace vmb {

// The sizes of the drawing boxes on screen, in pixels.
inline constexpr int kPreviewPixels = 300;
inline constexpr int kThumbnailPixels = 96;
inline constexpr int kTimelinePixels = 80;

// A pixel as the drawing boxes hold it: 0xFFRRGGBB in one 32-bit word.
constexpr std::uint32_t PixelOf(Rgb c) {
  return 0xFF000000u | std::uint32_t(RedOf(c)) << 16 | std::uint32_t(GreenOf(c)) << 8 |
         std::uint32_t(BlueOf(c));
}

// Rows of pixels that lines are drawn into, wherever they are held.
struct PixelRows {
  std::uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;  // pixels from one row to the next
};

// Bresenham's line from pixel (x, y) to pixel (toX, toY), both ends included: `visit(x, y)` for
// each pixel in order.
template <typename Visit>
void ForEachLinePixel(int x, int y, int toX, int toY, Visit&& visit) {
  const int dx = toX > x ? toX - x : x - toX;
  const int dy = toY > y ? y - toY : toY - y;
  const int sx = x < toX ? 1 : -1;
  const int sy = y < toY ? 1 : -1;
  for (int error = dx + dy;;) {
    visit(x, y);
    if (x == toX && y == toY) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

// The one drawing rule of every drawing box and of vmb render: a square of pixels with a user
// coordinate range 0..range on both axes, origin top left; each end point goes to the nearest
// pixel, and the line between them is Bresenham's, both ends included. Pixels outside the rows
// are left out.
void DrawPixelLine(const PixelRows& rows, int range, int x0, int y0, int x1, int y1,
                   std::uint32_t pixel);
void FillPixels(const PixelRows& rows, std::uint32_t pixel);

// Lines on pixels held in memory, with no window system: what vmb render draws on.
class PixelCanvas : public Canvas {
 public:
  // A black square of `pixels` pixels with the user coordinate range 0..range.
  PixelCanvas(int range, int pixels);

  void Clear(Rgb background) override;
  void Line(int x0, int y0, int x1, int y1, Rgb colour) override;

  int Pixels() const { return pixels_; }
  // Row after row, each `Pixels()` wide.
  const std::vector<std::uint32_t>& Bits() const { return bits_; }

 private:
  PixelRows Rows() { return {bits_.data(), pixels_, pixels_, pixels_}; }

  int range_;
  int pixels_;
  std::vector<std::uint32_t> bits_;
};

}  // namespace vmb
