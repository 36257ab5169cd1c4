#include <QApplication>

#include "app/ui/Launch.h"
#include "base/EndSignals.h"
#include "base/Version.h"
#include "base/ui/Translations.h"
#include "output/ieee1284/Ieee1284Port.h"

int main(int argc, char** argv) {
  vmb::InstallFileSignalHandling();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vortimundelbrasque");
  QApplication::setApplicationVersion(vmb::kVersion);
  // The desktop entry's name, by which the desktop finds the window's icon.
  QApplication::setDesktopFileName(VMB_APP_ID);
  vmb::InstallTranslations(app, QLocale::system());
  return vmb::RunProgram(app, vmb::OpenIeee1284Port);
}
