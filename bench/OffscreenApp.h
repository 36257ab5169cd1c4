#pragma once

#include <QApplication>
#include <cstdlib>

namespace vmb::bench {

// The benchmarks' one QApplication, on Qt's offscreen platform unless another is asked for.
inline QApplication& OffscreenApp() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "vmb_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: a QApplication must not end among the static objects at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace vmb::bench
