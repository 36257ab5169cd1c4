/*
 * Reports on ILDA files one after another. RunInfo has Inspect gather a FileReport for each path,
 * then prints it through ToJson or ToLine. A file that fails does not stop the loop; it only turns
 * the final exit status into a failure.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <optional>
#include <utility>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "ilda/IldaFile.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Checks each ILDA file's first header and walks its sections from the start until an end "
    "section, an unsupported format, a bad header or the end of the data.";

struct FileReport {
  bool opened = false;
  Status check;  // why the file could not be opened, or the first header's check
  std::int32_t totalFrames = 0;
  SectionCount walk;
  std::vector<SectionInfo> sections;  // listed only when asked for
};

// Opens and maps the file once for the check and the walk; the walk lists its sections only
// when `listSections`, and otherwise only counts them.
FileReport Inspect(const std::string& path, bool listSections) {
  FileReport report;
  IldaReader reader;
  // An unopened file keeps the report's defaults: no frames, no sections and opened false, which
  // ToJson turns into a null "end".
  if (const Status opened = reader.Open(path); !opened) {
    report.check = opened;
    return report;
  }
  report.opened = true;
  // A failed check is recorded but does not return, so the announced frame count and the walk are
  // still reported for a file with a bad first header.
  if (const Result<std::int32_t> first = CheckFirstHeader(reader); !first)
    report.check = first.failure();
  report.totalFrames = reader.ReadHeader(1).TotalFrames;
  if (listSections) {
    Walk walk = WalkSections(reader);
    // The count comes from the list here, so it must be taken before the list is moved away on the
    // next statement.
    report.walk = {std::int64_t(walk.sections.size()), walk.end};
    report.sections = std::move(walk.sections);
  } else {
    report.walk = CountSections(reader);
  }
  return report;
}

QJsonObject ToJson(const QString& path, const FileReport& r) {
  QJsonArray sections;
  // Positions are widened to double, which holds whole numbers exactly up to 2^53.
  for (const SectionInfo& s : r.sections)
    sections.append(
        QJsonObject{{"position", double(s.position)}, {"format", s.format}, {"points", s.points}});
  return QJsonObject{
      {"path", path},
      {"ok", r.check.ok()},
      {"message",
       r.check.ok() ? QJsonValue() : QJsonValue(QString::fromStdString(r.check.message()))},
      {"frameCount", r.totalFrames},
      {"sections", sections},
      // A file that could not be opened was not walked.
      {"end", r.opened ? QJsonValue(WalkEndName(r.walk.end)) : QJsonValue()}};
}

// Called only for files that were opened, since it prints the walk's end without looking at
// opened.
QString ToLine(const QString& path, const FileReport& r) {
  QString line = path + ": ";
  line += r.check.ok() ? QString("ok") : QString::fromStdString(r.check.message());
  line += QString(", %1 frames announced, %2 sections walked, ended by %3")
              .arg(r.totalFrames)
              .arg(r.walk.sections)
              .arg(WalkEndName(r.walk.end));
  return line;
}

}  // namespace

int RunInfo(const QStringList& arguments) {
  const QCommandLineOption json("json", "One JSON object per file and line.");
  CommandLine line(kDescription, {json});
  line.Parser().addPositionalArgument("FILE", "ILDA files to inspect.", "FILE...");
  const std::optional<QStringList> files = line.Parse(arguments, AtLeast(1), "no FILE given");
  if (!files) return kExitUsage;
  QTextStream out(stdout);
  bool allOk = true;
  for (const QString& file : *files) {
    const FileReport report = Inspect(PathBytes(file), line.Parser().isSet(json));
    // The report comes first and the flag second, so files after a failure are still inspected,
    // and one failure keeps the flag false.
    allOk = allOk && report.check.ok();
    if (!report.opened) {
      // Lines already buffered for earlier files go out before the error, which keeps the two in
      // order when they share a terminal.
      out.flush();
      PrintError("info", report.check.message());
    }
    if (line.Parser().isSet(json))
      out << QJsonDocument(ToJson(file, report)).toJson(QJsonDocument::Compact) << "\n";
    else if (report.opened)
      out << ToLine(file, report) << "\n";
  }
  return allOk ? kExitOk : kExitFailed;
}

}  // namespace vmb::cli
