#include "ilda/ui/DrawingBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace vmb {

QColor ToQColor(Rgb c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

Rgb ToRgb(const QColor& c) {
  return MakeRgb(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
}

DrawingBox::DrawingBox(int range, int pixels, QWidget* parent)
    : QWidget(parent), range_(range), image_(pixels, pixels, QImage::Format_RGB32) {
  setFixedSize(pixels, pixels);
  image_.fill(Qt::black);
}

QPoint DrawingBox::ToPixel(int x, int y) const {
  const int last = image_.width() - 1;
  return {(x * last + range_ / 2) / range_, (y * last + range_ / 2) / range_};
}

void DrawingBox::Clear(Rgb background) {
  image_.fill(ToQColor(background));
  update();
}

void DrawingBox::Line(int x0, int y0, int x1, int y1, Rgb colour) {
  QPainter painter(&image_);
  painter.setPen(QPen(ToQColor(colour), 0));
  const QPoint a = ToPixel(x0, y0);
  const QPoint b = ToPixel(x1, y1);
  if (a == b)
    painter.drawPoint(a);
  else
    painter.drawLine(a, b);
  update();  // repaints coalesce: one paint per frame, not per line
}

void DrawingBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void DrawingBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
}

void DrawingBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

}  // namespace vmb
