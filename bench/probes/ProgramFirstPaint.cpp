// The program's own start-up, as its main() runs it, up to the main window's first paint: the
// real MainForm, settings folder and port, in the current directory or the folder given.
#include <QApplication>
#include <QFile>

#include "app/AppState.h"
#include "app/SettingsFolder.h"
#include "app/ui/Launch.h"
#include "app/ui/MainForm.h"
#include "bench/probes/FirstPaint.h"
#include "output/PortAccess.h"
#include "output/ieee1284/Ieee1284Port.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const auto parsed = vmb::ParseLaunchArguments(QApplication::arguments());
  if (std::get_if<vmb::LaunchExit>(&parsed) != nullptr) return 2;
  const auto& arguments = std::get<vmb::LaunchArguments>(parsed);
  const vmb::SettingsFolder folder = vmb::ChooseSettingsFolder(
      arguments.settings, QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
  vmb::AppState state;
  vmb::PortAccess port(vmb::OpenIeee1284Port);
  std::future<vmb::FileList> listing = vmb::ListStartFolder(arguments.target);
  vmb::MainForm form(state, port);
  form.BrowseAtStart(std::move(listing));
  vmb::bench::FirstPaintProbe probe(form);
  vmb::Launch(form, folder, arguments.target);
  return app.exec();
}
