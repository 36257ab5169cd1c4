#pragma once

#include <QImage>

#include "ilda/Canvas.h"

namespace vmb::cli {

// A drawing box as an image: one pixel per user unit, origin top left, user coordinates
// 0..range - 1 on both axes. Lines outside the image are clipped.
class ImageCanvas : public Canvas {
 public:
  explicit ImageCanvas(int range);

  void Clear(Rgb background) override;
  void Line(int x0, int y0, int x1, int y1, Rgb colour) override;

  const QImage& image() const { return image_; }

 private:
  void Plot(int x, int y, QRgb colour);

  QImage image_;
};

}  // namespace vmb::cli
