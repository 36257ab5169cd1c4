#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdint>
#include <optional>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/PlayOptions.h"
#include "show/FrameIndex.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Indexes an ILDA file as the item dialog does and prints its frame count, the marked "
    "range and that range's playing time in seconds, or the message that refuses the file. "
    "--in and --out act as Mark In and Mark Out pressed in that order.";

// Durations are single-precision values; nine significant digits give them back exactly.
QString DurationText(float seconds) {
  return QString::number(double(seconds), 'g', 9);
}

QByteArray ToJson(const QString& path, const IndexedFile& f) {
  QJsonArray offsets;
  for (std::int32_t i = 1; i <= f.index.Walked; ++i)
    offsets.append(f.index.FrameOffsets[std::size_t(i)]);
  const QJsonObject object{
      {"path", path},
      {"accepted", f.status.ok()},
      {"message", f.status ? QJsonValue() : QJsonValue(QString::fromStdString(f.status.message()))},
      {"frameCount", f.frameCount},
      {"frameOffsets", offsets},
      {"markIn", f.index.MarkIn},
      {"markOut", f.index.MarkOut}};
  // QJsonDocument would print the duration as the shortest double; it is written by hand.
  QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
  json.chop(1);
  json += ",\"duration\":" + DurationText(f.status ? f.index.MarkedDuration : 0).toUtf8() + "}";
  return json;
}

QString ToLine(const QString& path, const IndexedFile& f) {
  if (!f.status) return path + ": " + QString::fromStdString(f.status.message());
  return QString("%1: %2 frames, frames %3 to %4 marked, %5 seconds")
      .arg(path)
      .arg(f.frameCount)
      .arg(f.index.MarkIn)
      .arg(f.index.MarkOut)
      .arg(DurationText(f.index.MarkedDuration));
}

}  // namespace

int RunDuration(const QStringList& arguments) {
  const QCommandLineOption json("json", "Print one JSON object.");
  const PlayOptions play;
  const QCommandLineOption markIn("in", "First marked frame (default 1).", "A");
  const QCommandLineOption markOut("out", "Last marked frame (default the last frame).", "B");
  CommandLine line(kDescription, {json, play.speed, play.repeat, markIn, markOut});
  line.Parser().addPositionalArgument("FILE", "The ILDA file.", "FILE.ild");
  const std::optional<QStringList> files =
      line.Parse(arguments, Exactly(1), "give exactly one FILE");
  if (!files) return kExitUsage;
  const std::optional<PlayValues> values = play.Read(line);
  if (!values) return kExitUsage;
  // The marks' range is known only once the file is indexed, but a mark that is no number at
  // all is refused before, also for a file that is then refused.
  const auto whole = [&](const QCommandLineOption& option) {
    bool ok = true;
    if (line.Parser().isSet(option)) line.Parser().value(option).toInt(&ok);
    return ok;
  };
  if (!whole(markIn) || !whole(markOut))
    return line.UsageError("--in and --out take frame numbers");

  const QString path = files->front();
  IndexedFile indexed = IndexFile(PathBytes(path), values->speed, values->repeat);
  if (indexed.status) {
    const WholeRange frames{1, indexed.frameCount};
    const std::optional<std::int64_t> first = line.WholeNumber(markIn, frames, 1);
    if (!first) return kExitUsage;
    const std::optional<std::int64_t> last = line.WholeNumber(markOut, frames, indexed.frameCount);
    if (!last) return kExitUsage;
    // The index already timed frames 1 to the last; other marks are timed again.
    if (*first != indexed.index.MarkIn || *last != indexed.index.MarkOut)
      MarkRange(indexed, std::int32_t(*first), std::int32_t(*last));
  }

  QTextStream out(stdout);
  if (line.Parser().isSet(json))
    out << ToJson(path, indexed) << "\n";
  else
    out << ToLine(path, indexed) << "\n";
  return indexed.status ? kExitOk : kExitFailed;
}

}  // namespace vmb::cli
