#pragma once

#include <QWidget>

namespace vmb {

class LaserView;

// The laser view alone on a whole screen, as an operator watches it beside the show: a window of
// its own, black around the view, without a frame. Esc, F11 or a double-click on the view
// leaves it (left), and so does closing it.
class LaserScreen : public QWidget {
  Q_OBJECT
 public:
  explicit LaserScreen(QWidget* parent);

  // Takes the view and shows it full screen on `screen`.
  void Show(LaserView& view, QScreen& screen);

 signals:
  void left();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace vmb
