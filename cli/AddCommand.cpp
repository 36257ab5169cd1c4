#include <QCommandLineParser>
#include <QTextStream>
#include <filesystem>
#include <optional>

#include "cli/Commands.h"
#include "cli/ProjectLoading.h"
#include "show/FrameIndex.h"
#include "show/ProjectFile.h"

namespace vmb::cli {
namespace {

// The browser opens the item dialog for an addition only while the show has 253 entries or
// fewer.
constexpr int kMostEntriesBeforeAnAddition = 253;

struct Range {
  const char* option;
  int min, max;
};

// The option's value as a whole number within the range, or nothing after a usage message.
std::optional<int> RangeValue(const QCommandLineParser& parser, const Range& range, int fallback) {
  if (!parser.isSet(range.option)) return fallback;
  bool ok = false;
  const int value = parser.value(range.option).toInt(&ok);
  if (!ok || value < range.min || value > range.max) {
    QTextStream(stderr) << "vmb add: --" << range.option << " takes a whole number from "
                        << range.min << " to " << range.max << ", not '"
                        << parser.value(range.option) << "'\n";
    return std::nullopt;
  }
  return value;
}

}  // namespace

int RunAdd(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Appends an entry for an ILDA file to a project, as the item dialog's OK does: the file "
      "is indexed and checked, the entry takes the speed, repeat and marked frames and their "
      "playing time. --in and --out act as Mark In and Mark Out pressed in that order. The "
      "project is created when it does not exist.");
  parser.addHelpOption();
  const QCommandLineOption speed("speed", "Scan speed in thousands of points a second, 1 to 30.",
                                 "S", "9");
  const QCommandLineOption repeat("repeat", "How often each frame is played, 1 to 100.", "R", "1");
  const QCommandLineOption in("in", "Mark In at frame A (1 to the file's frames).", "A");
  const QCommandLineOption out("out", "Mark Out at frame B (1 to the file's frames).", "B");
  parser.addOptions({speed, repeat, in, out});
  parser.addPositionalArgument("PROJECT", "The project file (.lsp).");
  parser.addPositionalArgument("FILE", "The ILDA file of the new entry.");
  if (!parser.parse(arguments)) {
    QTextStream(stderr) << "vmb add: " << parser.errorText() << "\n";
    return kExitUsage;
  }
  if (parser.isSet("help")) parser.showHelp(kExitOk);
  const QStringList paths = parser.positionalArguments();
  if (paths.size() != 2) {
    QTextStream(stderr) << "vmb add: give PROJECT and FILE\n";
    return kExitUsage;
  }
  const std::optional<int> speedValue = RangeValue(parser, {"speed", 1, 30}, 9);
  const std::optional<int> repeatValue = RangeValue(parser, {"repeat", 1, 100}, 1);
  if (!speedValue || !repeatValue) return kExitUsage;

  const std::string project = PathBytes(paths[0]);
  ShowState show;
  std::error_code ec;
  if (std::filesystem::exists(project, ec) && !LoadProject("add", project, show))
    return kExitFailed;
  if (show.ShowCount > kMostEntriesBeforeAnAddition) {
    PrintError("add", "the show already holds " + std::to_string(show.ShowCount) +
                          " entries, the most an addition allows");
    return kExitFailed;
  }

  // The browser hands the dialog the file's full path.
  const std::string file =
      std::filesystem::absolute(PathBytes(paths[1]), ec).lexically_normal().string();
  IndexedFile indexed = IndexFile(file, std::uint8_t(*speedValue), std::uint8_t(*repeatValue));
  if (!indexed.accepted) {
    PrintError("add", indexed.message);
    return kExitFailed;
  }
  if (parser.isSet(in) || parser.isSet(out)) {
    const int frames = indexed.index.Frames();
    const std::optional<int> markIn = RangeValue(parser, {"in", 1, frames}, indexed.index.MarkIn);
    const std::optional<int> markOut =
        RangeValue(parser, {"out", 1, frames}, indexed.index.MarkOut);
    if (!markIn || !markOut) return kExitUsage;
    MarkRange(indexed, *markIn, *markOut);
    if (!indexed.accepted) {
      PrintError("add", indexed.message);
      return kExitFailed;
    }
  }

  AddShowItem(show, indexed.Values());
  const std::string error = SaveProjectFile(show, project);
  if (!error.empty()) {
    PrintError("add", error);
    return kExitFailed;
  }
  QTextStream(stdout) << EntryLine(show.ShowCount, show.ShowItems[std::size_t(show.ShowCount)])
                      << "\n";
  return kExitOk;
}

}  // namespace vmb::cli
