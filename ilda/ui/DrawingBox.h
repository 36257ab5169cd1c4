#pragma once

#include <QImage>
#include <QWidget>

#include "ilda/Canvas.h"
#include "ilda/ui/ImageCanvas.h"

namespace vmb {

// A square drawing box with a user coordinate range 0..range on both axes, origin top left.
// It draws into its own image, so it keeps its drawing when covered, until cleared.
class DrawingBox : public QWidget, public Canvas {
  Q_OBJECT
 public:
  DrawingBox(int range, int pixels, QWidget* parent = nullptr);

  void Clear(Rgb background) override;
  void Line(int x0, int y0, int x1, int y1, Rgb colour) override;

  // Makes the box `pixels` square; what it shows is scaled to the new size until it is drawn
  // again.
  void SetPixels(int pixels);

  const QImage& image() const { return canvas_.image(); }
  int range() const { return canvas_.range(); }

  // Lets Tab and a click give the box the focus; Space then does what a click does and Enter
  // what a double-click does, and a frame shows where the focus is.
  void TakeKeyboardFocus();

 signals:
  void clicked();
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Asks for one repaint for whatever is drawn until the box is painted.
  void Repaint();

  ImageCanvas canvas_;
  bool repaintAsked_ = false;
};

QColor ToQColor(Rgb colour);
Rgb ToRgb(const QColor& colour);

}  // namespace vmb
