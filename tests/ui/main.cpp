#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "base/ui/Translations.h"

// Widget tests run on Qt's offscreen platform unless a display platform is asked for, and see
// the window's texts as a user with an English locale sees them, whatever the machine's locale.
int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (!vmb::InstallTranslations(app, QLocale(QLocale::English))) return 1;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
