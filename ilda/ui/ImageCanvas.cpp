/*
 * Keeps the picture in an RGB32 image: clearing and resizing go through QImage, while lines are
 * written straight into its pixel memory by way of Rows.
 */
#include "ilda/ui/ImageCanvas.h"

namespace vmb {

QRgb ToQRgb(Rgb c) {
  return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

ImageCanvas::ImageCanvas(int range, int pixels)
    : range_(range), image_(pixels, pixels, QImage::Format_RGB32) {
  image_.fill(Qt::black);
}

PixelRows ImageCanvas::Rows() {
  // An RGB32 image's pixels are 0xFFRRGGBB words, as PixelRows holds them.
  return {reinterpret_cast<std::uint32_t*>(image_.bits()), image_.width(), image_.height(),
          std::ptrdiff_t(image_.bytesPerLine() / 4)};
}

void ImageCanvas::Resize(int pixels) {
  // Smooth scaling may hand back another pixel format, so the result is converted to RGB32 again,
  // whose four-byte pixels Rows counts on.
  image_ = image_.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .convertToFormat(QImage::Format_RGB32);
}

void ImageCanvas::Clear(Rgb background) {
  image_.fill(ToQRgb(background));
}

void ImageCanvas::Line(int x0, int y0, int x1, int y1, Rgb colour) {
  DrawPixelLine(Rows(), range_, x0, y0, x1, y1, PixelOf(colour));
}

}  // namespace vmb
