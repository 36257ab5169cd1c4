/*
 * Paints each icon into a pixmap of fixed size, filled first because a new pixmap's contents are
 * undefined; later strokes cover earlier ones.
 */
#include "base/ui/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vmb {

QIcon ProgramIcon() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::black);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // A beam fanning out from a projector point, in the three laser colours.
  const QPointF source(8, 56);
  const QColor colours[] = {QColor(255, 40, 40), QColor(40, 255, 80), QColor(60, 120, 255)};
  for (int i = 0; i < 3; ++i) {
    p.setPen(QPen(colours[i], 3));
    // The beams end at heights 10, 26 and 42 on the right, all starting from the same point at the
    // lower left.
    p.drawLine(source, QPointF(56, 10 + i * 16));
  }
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(Qt::white);
  p.drawEllipse(source, 4, 4);
  return QIcon(pixmap);
}

QIcon RemoveIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 90), 2));
  p.setBrush(QColor(235, 235, 235));
  p.drawRect(QRectF(5, 4, 18, 24));  // a film frame
  p.setPen(QPen(QColor(200, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
  // The two strokes of a red cross, centred at (22, 22) so that it overlaps the frame's lower
  // right part and reaches beyond its edge.
  p.drawLine(QPointF(16, 16), QPointF(28, 28));
  p.drawLine(QPointF(28, 16), QPointF(16, 28));
  return QIcon(pixmap);
}

}  // namespace vmb
