#pragma once

#include <QImage>
#include <QPoint>

#include "ilda/Canvas.h"

namespace vmb {

// The sizes of the drawing boxes on screen, in pixels.
inline constexpr int kPreviewPixels = 300;
inline constexpr int kThumbnailPixels = 96;
inline constexpr int kTimelinePixels = 80;

// Lines on an image: a square of `pixels` pixels with a user coordinate range 0..range on both
// axes, origin top left. The preview box, the thumbnails and vmb render all draw through it,
// so that they put the same pixels on screen and into a file.
class ImageCanvas : public Canvas {
 public:
  ImageCanvas(int range, int pixels);

  void Clear(Rgb background) override;
  // A one-pixel line from end point to end point, both included; pixels outside the image are
  // left out.
  void Line(int x0, int y0, int x1, int y1, Rgb colour) override;

  const QImage& image() const { return image_; }
  int range() const { return range_; }

 private:
  QPoint ToPixel(int x, int y) const;

  int range_;
  QImage image_;
};

QRgb ToQRgb(Rgb colour);

}  // namespace vmb
