#include <QCommandLineParser>
#include <QTextStream>
#include <memory>

#include "app/AppState.h"
#include "cli/Commands.h"
#include "cli/ProjectLoading.h"
#include "show/ShowExport.h"

namespace vmb::cli {

int RunExport(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Exports the show of a project as one ILDA file, as Show, Export ILDA does: the marked "
      "frames of every entry in order, each repeated as the entry says, numbered as one "
      "sequence. OUT is replaced only when the export is complete.");
  parser.addHelpOption();
  parser.addPositionalArgument("PROJECT", "The project file (.lsp).");
  parser.addPositionalArgument("OUT", "The ILDA file to write.");
  if (!parser.parse(arguments)) {
    QTextStream(stderr) << "vmb export: " << parser.errorText() << "\n";
    return kExitUsage;
  }
  if (parser.isSet("help")) parser.showHelp(kExitOk);
  const QStringList paths = parser.positionalArguments();
  if (paths.size() != 2) {
    QTextStream(stderr) << "vmb export: give PROJECT and OUT\n";
    return kExitUsage;
  }
  auto state = std::make_unique<AppState>();
  if (!LoadProject("export", PathBytes(paths[0]), state->Show)) return kExitFailed;
  if (state->Show.ShowCount < 1) {
    PrintError("export", "the show is empty; nothing was written");
    return kExitFailed;
  }
  NullExportProgress progress;
  NullEventPump pump;
  const ExportResult result = ExportShow(*state, PathBytes(paths[1]), progress, pump);
  if (!result.ok()) {
    PrintError("export", result.message);
    return kExitFailed;
  }
  QTextStream(stdout) << "Show saved\n";
  return kExitOk;
}

}  // namespace vmb::cli
