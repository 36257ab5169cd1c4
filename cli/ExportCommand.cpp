#include <QTextStream>

#include "cli/Commands.h"
#include "cli/ProjectLoading.h"
#include "show/ShowExport.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Exports the show of a project as one ILDA file, as Show, Export ILDA does: the marked "
    "frames of every entry in order, each repeated as the entry says, numbered as one "
    "sequence. OUT is replaced only when the export is complete.";

// The export of Show, Export ILDA, without a progress window.
Status ExportTo(const ShowState& show, const std::string& out) {
  NullExportProgress progress;
  NullEventPump pump;
  const bool neverStopped = false;
  const ExportResult result = ExportShow(show, out, progress, pump, neverStopped);
  if (!result.ok()) return Failure{result.message};
  QTextStream(stdout) << "Show saved\n";
  return {};
}

}  // namespace

int RunExport(const QStringList& arguments) {
  return RunShowWriter(arguments, kDescription, "The ILDA file to write.", ExportTo);
}

}  // namespace vmb::cli
