/*
 * Lends a whole screen to a laser view that another window owns. Show moves the view in; Esc, F11
 * and a close request only emit left, so the receiver has to hide this window and take the view
 * back.
 */
#include "output/ui/LaserScreen.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "output/ui/LaserView.h"

namespace vmb {

LaserScreen::LaserScreen(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName("LaserScreen");
  setWindowTitle(tr("Laser view"));
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void LaserScreen::Show(LaserView& view, QScreen& screen) {
  layout()->addWidget(&view);
  // Adding the view to this layout gives it a new parent, and Qt hides a widget whose parent
  // changes, so it has to be shown again.
  view.show();
  setScreen(&screen);
  setGeometry(screen.geometry());
  showFullScreen();
  activateWindow();
  setFocus(Qt::OtherFocusReason);
}

void LaserScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11) {
    emit left();
    return;
  }
  QWidget::keyPressEvent(event);
}

void LaserScreen::closeEvent(QCloseEvent* event) {
  // The view goes back to the output window; this window is kept for the next time.
  event->ignore();
  emit left();
}

}  // namespace vmb
