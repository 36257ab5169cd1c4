// The program's own start-up, as its main() runs it, up to the main window's first paint: the
// real MainForm, settings folder and port, in the current directory or the folder given.
#include <QApplication>
#include <memory>

#include "app/ui/Launch.h"
#include "app/ui/MainForm.h"
#include "bench/probes/FirstPaint.h"
#include "output/ieee1284/Ieee1284Port.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::unique_ptr<vmb::bench::FirstPaintProbe> probe;
  return vmb::RunProgram(app, vmb::OpenIeee1284Port, [&probe](vmb::MainForm& form) {
    probe = std::make_unique<vmb::bench::FirstPaintProbe>(form);
  });
}
