/*
 * Turns one ILDA file into the new last entry of a project. The command line is read first; then,
 * under a lock on the project, the show is loaded, the file indexed, the marks applied, and the
 * entry added and saved. Each failed check returns before the save is reached, with kExitUsage for
 * a bad command line and kExitFailed for the rest.
 */
#include <QTextStream>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/FileChangeLock.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/PlayOptions.h"
#include "cli/ProjectLoading.h"
#include "show/FrameIndex.h"
#include "show/ItemEditing.h"
#include "show/ProjectFile.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Appends an entry for an ILDA file to a project, as the item dialog's OK does: the file "
    "is indexed and checked, the entry takes the speed, repeat and marked frames and their "
    "playing time. --in and --out act as Mark In and Mark Out pressed in that order. The "
    "project is created when it does not exist. A show takes additions up to 254 entries, as "
    "the program's browser does.";

}  // namespace

int RunAdd(const QStringList& arguments) {
  const PlayOptions play;
  const QCommandLineOption in("in", "Mark In at frame A (1 to the file's frames).", "A");
  const QCommandLineOption out("out", "Mark Out at frame B (1 to the file's frames).", "B");
  CommandLine line(kDescription, {play.speed, play.repeat, in, out});
  line.Parser().addPositionalArgument("PROJECT", "The project file (.lsp).");
  line.Parser().addPositionalArgument("FILE", "The ILDA file of the new entry.");
  const std::optional<QStringList> paths =
      line.Parse(arguments, Exactly(2), "give PROJECT and FILE");
  if (!paths) return kExitUsage;
  const std::optional<PlayValues> values = play.Read(line);
  if (!values) return kExitUsage;

  const std::string project = PathBytes(paths->at(0));
  // Held from before the read until the new project is in place, so that additions running
  // at the same time all land.
  const FileChangeLock lock(project);
  if (!lock.held()) {
    PrintError("add", lock.status().message());
    return kExitFailed;
  }
  ShowState show;
  std::error_code ec;
  // A project that does not exist leaves the show as constructed, and the save below creates the
  // file.
  if (std::filesystem::exists(project, ec) && !LoadProject("add", project, show))
    return kExitFailed;
  // The count is tested before the addition, so a show at exactly kMaxCountForAddition still takes
  // one entry.
  if (show.ShowCount > kMaxCountForAddition) {
    PrintError("add", ShowFullMessage(show));
    return kExitFailed;
  }

  // The browser hands the dialog the file's full path.
  const std::string file =
      std::filesystem::absolute(PathBytes(paths->at(1)), ec).lexically_normal().string();
  if (const Status fits = CheckEntryPath(file); !fits) {
    PrintError("add", fits.message());
    return kExitFailed;
  }
  IndexedFile indexed = IndexFile(file, values->speed, values->repeat);
  if (!indexed.status) {
    PrintError("add", indexed.status.message());
    return kExitFailed;
  }
  // The upper bound is the file's frame count, so the marks can be read only after indexing. A
  // mark that is not given keeps the index's own: with 120 frames and only --in 30, the range runs
  // from 30 to the indexed MarkOut.
  if (line.Parser().isSet(in) || line.Parser().isSet(out)) {
    const int frames = indexed.index.Frames();
    const std::optional<std::int64_t> markIn =
        line.WholeNumber(in, {1, frames}, indexed.index.MarkIn);
    const std::optional<std::int64_t> markOut =
        line.WholeNumber(out, {1, frames}, indexed.index.MarkOut);
    if (!markIn || !markOut) return kExitUsage;
    MarkRange(indexed, std::int32_t(*markIn), std::int32_t(*markOut));
    // MarkRange reports through the same status that IndexFile filled, so it has to be tested
    // again.
    if (!indexed.status) {
      PrintError("add", indexed.status.message());
      return kExitFailed;
    }
  }

  AddShowItem(show, indexed.Values());
  if (const Status saved = SaveProjectFile(show, project); !saved) {
    PrintError("add", saved.message());
    return kExitFailed;
  }
  // Entries are counted from 1: the new one sits at index ShowCount, not ShowCount - 1.
  QTextStream(stdout) << EntryLine(show.ShowCount, show.ShowItems[std::size_t(show.ShowCount)])
                      << "\n";
  return kExitOk;
}

}  // namespace vmb::cli
