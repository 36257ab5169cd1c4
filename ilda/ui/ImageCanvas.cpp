#include "ilda/ui/ImageCanvas.h"

#include <cstdlib>

namespace vmb {

QRgb ToQRgb(Rgb c) {
  return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

ImageCanvas::ImageCanvas(int range, int pixels)
    : range_(range), image_(pixels, pixels, QImage::Format_RGB32) {
  image_.fill(Qt::black);
}

QPoint ImageCanvas::ToPixel(int x, int y) const {
  const int last = image_.width() - 1;
  return {(x * last + range_ / 2) / range_, (y * last + range_ / 2) / range_};
}

void ImageCanvas::Clear(Rgb background) {
  image_.fill(ToQRgb(background));
}

// Bresenham's line, written straight into the image's rows.
void ImageCanvas::Line(int x0, int y0, int x1, int y1, Rgb colour) {
  const QRgb c = ToQRgb(colour);
  const QPoint from = ToPixel(x0, y0);
  const QPoint to = ToPixel(x1, y1);
  int x = from.x(), y = from.y();
  const int dx = std::abs(to.x() - x);
  const int dy = -std::abs(to.y() - y);
  const int sx = x < to.x() ? 1 : -1;
  const int sy = y < to.y() ? 1 : -1;
  const int width = image_.width(), height = image_.height();
  uchar* bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  int error = dx + dy;
  while (true) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      reinterpret_cast<QRgb*>(bits + y * stride)[x] = c;
    if (x == to.x() && y == to.y()) return;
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

}  // namespace vmb
