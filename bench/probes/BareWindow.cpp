// The limit for the program's start-up: a minimal Qt window, shown and painted once.
#include <QApplication>
#include <QWidget>

#include "bench/probes/FirstPaint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(640, 480);
  vmb::bench::FirstPaintProbe probe(window);
  window.show();
  return app.exec();
}
