/*
 * Shows a canvas image in a fixed-size Qt widget and turns mouse and keyboard input into click
 * signals. Drawing calls change only the image; the screen follows when the event loop delivers
 * paintEvent, which copies the image and adds a focus frame.
 */
#include "ilda/ui/DrawingBox.h"

#include <QKeyEvent>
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

void DrawingBox::Repaint() {
  // One request for the lines of a whole frame, not one a line.
  if (repaintAsked_) return;
  // Stays set until paintEvent clears it, so later drawing calls before that paint add no request.
  repaintAsked_ = true;
  update();
}

void DrawingBox::Clear(Rgb background) {
  canvas_.Clear(background);
  Repaint();
}

void DrawingBox::Line(int x0, int y0, int x1, int y1, Rgb colour) {
  canvas_.Line(x0, y0, x1, y1, colour);
  Repaint();
}

void DrawingBox::SetPixels(int pixels) {
  if (pixels == canvas_.image().width()) return;
  canvas_.Resize(pixels);
  setFixedSize(pixels, pixels);
  Repaint();
}

// A QWidget takes no keyboard focus by default, so keyPressEvent depends on this call.
void DrawingBox::TakeKeyboardFocus() {
  setFocusPolicy(Qt::StrongFocus);
}

void DrawingBox::paintEvent(QPaintEvent*) {
  repaintAsked_ = false;
  QPainter painter(this);
  painter.drawImage(0, 0, canvas_.image());
  if (hasFocus()) {
    // Drawn over the image only, never into it.
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // The two-pixel pen straddles the rectangle's edge; the inset of one keeps the whole frame
    // inside the box.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

void DrawingBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
}

void DrawingBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

void DrawingBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
      emit clicked();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A double-click is a click followed by the double-click itself.
      emit clicked();
      emit doubleClicked();
      break;
    default:
      // Keys not used here go to the base class, so they can travel on to the parent widget.
      QWidget::keyPressEvent(event);
  }
}

void DrawingBox::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void DrawingBox::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace vmb
