#include <QApplication>

#include "app/AppState.h"
#include "app/ui/MainForm.h"
#include "base/TemporaryFiles.h"
#include "base/Version.h"
#include "output/PortAccess.h"
#include "output/ieee1284/Ieee1284Port.h"

int main(int argc, char** argv) {
  vmb::InstallFileSignalHandling();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vortimundelbrasque");
  QApplication::setApplicationVersion(vmb::kVersion);

  vmb::AppState state;
  state.AppDir = QCoreApplication::applicationDirPath().toStdString();
  vmb::PortAccess port(vmb::OpenIeee1284Port);
  vmb::MainForm form(state, port);
  form.Start();
  form.show();
  return app.exec();
}
