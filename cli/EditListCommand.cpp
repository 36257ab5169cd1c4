#include <QCommandLineParser>
#include <QTextStream>

#include "cli/Commands.h"
#include "cli/ProjectLoading.h"
#include "show/EditList.h"

namespace vmb::cli {

int RunEditList(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Writes the edit list of a project's show, as File, Edit list does: a dated first line "
      "and nine lines per entry, CR LF line ends. OUT is replaced when it exists.");
  parser.addHelpOption();
  parser.addPositionalArgument("PROJECT", "The project file (.lsp).");
  parser.addPositionalArgument("OUT", "The text file to write.");
  if (!parser.parse(arguments)) {
    QTextStream(stderr) << "vmb editlist: " << parser.errorText() << "\n";
    return kExitUsage;
  }
  if (parser.isSet("help")) parser.showHelp(kExitOk);
  const QStringList paths = parser.positionalArguments();
  if (paths.size() != 2) {
    QTextStream(stderr) << "vmb editlist: give PROJECT and OUT\n";
    return kExitUsage;
  }
  ShowState show;
  if (!LoadProject("editlist", PathBytes(paths[0]), show)) return kExitFailed;
  if (show.ShowCount < 1) {
    PrintError("editlist", "the show is empty; nothing was written");
    return kExitFailed;
  }
  const std::string error = WriteEditListFile(show, PathBytes(paths[1]));
  if (!error.empty()) {
    PrintError("editlist", error);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace vmb::cli
