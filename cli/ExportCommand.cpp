/*
 * Runs an ILDA export without a window: RunExport hands RunShowWriter the callback ExportTo, which
 * picks the form from the parsed options and calls ExportShow.
 */
#include <QTextStream>

#include "cli/Commands.h"
#include "cli/ProjectLoading.h"
#include "show/ShowExport.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Exports the show of a project as one ILDA file, as Show, Export ILDA does: the marked "
    "frames of every entry in order, each repeated as the entry says, numbered as one "
    "sequence from 1, with no end section. OUT is replaced only when the export is complete.";

// One object serves both for registering the option in RunExport and for asking isSet in ExportTo,
// so the two cannot drift apart.
const QCommandLineOption kStandard(
    "standard",
    "The standard form that other players and programs expect: frames numbered from 0 and an "
    "end section after the last.");

// The export of Show, Export ILDA, without a progress window.
Status ExportTo(const ShowState& show, const std::string& out, const QCommandLineParser& options) {
  NullExportProgress progress;
  NullEventPump pump;
  const bool neverStopped = false;
  const ExportForm form = options.isSet(kStandard) ? ExportForm::Standard : ExportForm::Program;
  const ExportResult result = ExportShow(show, out, progress, pump, neverStopped, form);
  // A failed export returns its status before the success line, so "Show saved" is printed only
  // for an ok result.
  if (!result.ok()) return result.status;
  QTextStream(stdout) << "Show saved\n";
  return {};
}

}  // namespace

int RunExport(const QStringList& arguments) {
  return RunShowWriter(arguments, kDescription, "The ILDA file to write.", ExportTo, {kStandard});
}

}  // namespace vmb::cli
