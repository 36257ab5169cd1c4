#include <QApplication>
#include <QFile>
#include <cstdio>

#include "app/AppState.h"
#include "app/SettingsFolder.h"
#include "app/ui/Launch.h"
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
  // The desktop entry's name, by which the desktop finds the window's icon.
  QApplication::setDesktopFileName(VMB_APP_ID);

  const auto parsed = vmb::ParseLaunchArguments(QApplication::arguments());
  if (const auto* exit = std::get_if<vmb::LaunchExit>(&parsed)) {
    std::fputs(exit->text.c_str(), exit->status == 0 ? stdout : stderr);
    return exit->status;
  }
  const auto& arguments = std::get<vmb::LaunchArguments>(parsed);
  const vmb::SettingsFolder folder = vmb::ChooseSettingsFolder(
      arguments.settings, QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());

  vmb::AppState state;
  vmb::PortAccess port(vmb::OpenIeee1284Port);
  // The browsed folder is read while the window is built.
  std::future<vmb::FileList> listing = vmb::ListStartFolder(arguments.target);
  vmb::MainForm form(state, port);
  form.BrowseAtStart(std::move(listing));
  vmb::Launch(form, folder, arguments.target);
  return app.exec();
}
