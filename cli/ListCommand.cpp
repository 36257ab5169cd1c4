/*
 * Loads one project into a ShowState and prints its entries, either as a single JSON document or
 * as a heading with a line per entry. Both forms walk the same items in the same order. Nothing is
 * written to standard output until the project has loaded.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <optional>

#include "base/Text.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ProjectLoading.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] = "Lists the entries of a show project with all their fields.";

// A path's bytes, which the readable field may not give back (a byte of no UTF-8 character
// reads there as U+FFFD), escaped into printable ASCII.
QString PathBytesField(const std::string& path) {
  return QString::fromStdString(EscapedBytes(path));
}

// The number is passed in because it is the entry's place in the show, counted from 1. QJsonObject
// keeps its keys sorted, so the printed order is not the order written here.
QJsonObject EntryJson(int number, const ShowItem& item) {
  return QJsonObject{{"number", number},
                     {"Speed", item.Speed},
                     {"FrameRepeat", item.FrameRepeat},
                     {"FirstFrame", item.FirstFrame},
                     {"LastFrame", item.LastFrame},
                     {"FirstFrameOffset", item.FirstFrameOffset},
                     {"LastFrameOffset", item.LastFrameOffset},
                     // The single-precision value, widened exactly.
                     {"Duration", double(item.Duration)},
                     {"FilePath", QString::fromLocal8Bit(item.Path())},
                     {"pathBytes", PathBytesField(item.Path())}};
}

}  // namespace

int RunList(const QStringList& arguments) {
  const QCommandLineOption json(
      "json",
      "One JSON document: path, count and entries. Each path comes also as pathBytes, its bytes "
      "in printable ASCII: a byte outside it as \\xNN, a backslash as \\\\.");
  CommandLine line(kDescription, {json});
  line.Parser().addPositionalArgument("PROJECT", "The project file (.lsp).");
  const std::optional<QStringList> projects =
      line.Parse(arguments, Exactly(1), "give exactly one PROJECT");
  if (!projects) return kExitUsage;
  const QString project = projects->first();
  ShowState show;
  if (!LoadProject("list", PathBytes(project), show)) return kExitFailed;

  QTextStream out(stdout);
  if (line.Parser().isSet(json)) {
    QJsonArray entries;
    // Entries sit at indexes 1 to ShowCount, and element 0 is not listed. With a ShowCount of 2,
    // items 1 and 2 are read, so the index must reach ShowCount itself.
    for (int i = 1; i <= show.ShowCount; ++i)
      entries.append(EntryJson(i, show.ShowItems[std::size_t(i)]));
    out << QJsonDocument(QJsonObject{{"path", project},
                                     {"pathBytes", PathBytesField(PathBytes(project))},
                                     {"count", show.ShowCount},
                                     {"entries", entries}})
               .toJson(QJsonDocument::Compact)
        << "\n";
    // Returning here keeps the plain heading and lines out of the JSON output.
    return kExitOk;
  }
  // Only a count of 1 takes the singular. An empty show prints "0 entries", skips the loop and
  // still exits with success.
  out << project << ": " << show.ShowCount << (show.ShowCount == 1 ? " entry\n" : " entries\n");
  for (int i = 1; i <= show.ShowCount; ++i)
    out << EntryLine(i, show.ShowItems[std::size_t(i)]) << "\n";
  return kExitOk;
}

}  // namespace vmb::cli
