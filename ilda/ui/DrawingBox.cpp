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
    : QWidget(parent), canvas_(range, pixels) {
  setFixedSize(pixels, pixels);
}

void DrawingBox::Clear(Rgb background) {
  canvas_.Clear(background);
  update();
}

void DrawingBox::Line(int x0, int y0, int x1, int y1, Rgb colour) {
  canvas_.Line(x0, y0, x1, y1, colour);
  update();  // repaints coalesce: one paint per frame, not per line
}

void DrawingBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, canvas_.image());
}

void DrawingBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
}

void DrawingBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

}  // namespace vmb
