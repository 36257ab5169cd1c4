/*
 * Opens a project, makes sure its show has entries and hands it to a caller's writer, turning
 * failures into messages and an exit status. RunShowWriter parses, loads, checks for emptiness and
 * writes in that order and stops at the first step that fails, so the writer gets a loaded show
 * with at least one entry. EntryLine stands apart and formats a single entry as text.
 */
#include "cli/ProjectLoading.h"

#include "base/Text.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "show/ProjectFile.h"

namespace vmb::cli {

bool LoadProject(const QString& command, const std::string& path, ShowState& show) {
  const ProjectContents contents = OpenProjectFile(show, path);
  if (contents.ok()) return true;
  // A file that cannot be read at all is told as such; the window shows the damage message.
  PrintError(command, contents.status.message());
  return false;
}

int RunShowWriter(const QStringList& arguments, const QString& description,
                  const QString& outDescription, const ShowWriter& write,
                  const QList<QCommandLineOption>& options) {
  CommandLine line(description, options);
  line.Parser().addPositionalArgument("PROJECT", "The project file (.lsp).");
  line.Parser().addPositionalArgument("OUT", outDescription);
  const std::optional<QStringList> paths =
      line.Parse(arguments, Exactly(2), "give PROJECT and OUT");
  if (!paths) return kExitUsage;
  // The first argument doubles as the command's name in messages, so the list must not be empty
  // here.
  const QString& command = arguments.front();
  ShowState show;
  if (!LoadProject(command, PathBytes(paths->at(0)), show)) return kExitFailed;
  if (show.ShowCount < 1) {
    PrintError(command, "the show is empty; nothing was written");
    return kExitFailed;
  }
  if (const Status written = write(show, PathBytes(paths->at(1)), line.Parser()); !written) {
    PrintError(command, written.message());
    return kExitFailed;
  }
  return kExitOk;
}

// The text has a line break after the path and none at its end, so the caller ends it.
QString EntryLine(int number, const ShowItem& item) {
  const PlainDecimalFormat decimals;
  return QString(
             "%1: %2\n    Speed:%3K  Frame Delay:%4X  Frames %5 to %6 (headers at bytes %7 "
             "and %8)  Duration: %9 Sec")
      .arg(number)
      .arg(QString::fromLocal8Bit(item.Path()))
      .arg(QString::fromStdString(SignedText(item.Speed)))
      .arg(QString::fromStdString(SignedText(item.FrameRepeat)))
      .arg(item.FirstFrame)
      .arg(item.LastFrame)
      .arg(item.FirstFrameOffset)
      .arg(item.LastFrameOffset)
      .arg(QString::fromStdString(decimals.TwoDecimals(item.Duration)));
}

}  // namespace vmb::cli
