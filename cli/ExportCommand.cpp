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
std::optional<std::string> ExportTo(AppState& state, const std::string& out) {
  NullExportProgress progress;
  NullEventPump pump;
  const ExportResult result = ExportShow(state, out, progress, pump);
  if (!result.ok()) return result.message;
  QTextStream(stdout) << "Show saved\n";
  return std::nullopt;
}

}  // namespace

int RunExport(const QStringList& arguments) {
  return RunShowWriter(arguments, kDescription, "The ILDA file to write.", ExportTo);
}

}  // namespace vmb::cli
