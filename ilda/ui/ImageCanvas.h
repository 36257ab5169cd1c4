#pragma once

#include <QImage>

#include "ilda/Canvas.h"
#include "ilda/PixelCanvas.h"

namespace vmb {

// Lines on an image: a square of `pixels` pixels with a user coordinate range 0..range on both
// axes, origin top left. The preview box and the thumbnails draw through it, by the same rule
// as vmb render's PixelCanvas, so that they put the same pixels on screen and into a file.
class ImageCanvas : public Canvas {
 public:
  ImageCanvas(int range, int pixels);

  void Clear(Rgb background) override;
  // A one-pixel line from end point to end point, both included; pixels outside the image are
  // left out.
  void Line(int x0, int y0, int x1, int y1, Rgb colour) override;

  // Scales the image to `pixels` square; later lines are drawn at the new size.
  void Resize(int pixels);

  const QImage& image() const { return image_; }
  int range() const { return range_; }

 private:
  PixelRows Rows();

  int range_;
  QImage image_;
};

QRgb ToQRgb(Rgb colour);

}  // namespace vmb
