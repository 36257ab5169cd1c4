/*
 * Rasterises lines into a square QImage, with one colour conversion shared by filling and drawing.
 */
#include "cli/ImageCanvas.h"

#include <cstdlib>

namespace vmb::cli {
namespace {

QRgb ToQRgb(Rgb c) {
  return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

}  // namespace

ImageCanvas::ImageCanvas(int range) : image_(range, range, QImage::Format_RGB32) {
  image_.fill(Qt::black);
}

void ImageCanvas::Clear(Rgb background) {
  image_.fill(ToQRgb(background));
}

void ImageCanvas::Plot(int x, int y, QRgb colour) {
  // Clipping is per pixel: Line still steps through the points outside the image.
  if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height()) image_.setPixel(x, y, colour);
}

// Bresenham's line, both end points included.
void ImageCanvas::Line(int x0, int y0, int x1, int y1, Rgb colour) {
  const QRgb c = ToQRgb(colour);
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    Plot(x0, y0, c);
    if (x0 == x1 && y0 == y1) return;
    // Both tests need the error from before this step, hence the copy. From (0,0) to (3,1) the
    // error starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

}  // namespace vmb::cli
