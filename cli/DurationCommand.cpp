#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "cli/Commands.h"
#include "show/FrameIndex.h"

namespace vmb::cli {
namespace {

int UsageError(const QString& text) {
  QTextStream(stderr) << "vmb duration: " << text << "\n";
  return kExitUsage;
}

// Reads an integer option within [min, max]; false when it is not a whole number in range.
bool IntOption(const QCommandLineParser& parser, const QCommandLineOption& option, int min, int max,
               int& value) {
  if (!parser.isSet(option)) return true;
  bool ok = false;
  const int read = parser.value(option).toInt(&ok);
  if (!ok || read < min || read > max) return false;
  value = read;
  return true;
}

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
      {"accepted", f.accepted},
      {"message", f.accepted ? QJsonValue() : QJsonValue(QString::fromStdString(f.message))},
      {"frameCount", f.frameCount},
      {"frameOffsets", offsets},
      {"markIn", f.index.MarkIn},
      {"markOut", f.index.MarkOut}};
  // QJsonDocument would print the duration as the shortest double; it is written by hand.
  QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
  json.chop(1);
  json += ",\"duration\":" + DurationText(f.accepted ? f.index.MarkedDuration : 0).toUtf8() + "}";
  return json;
}

QString ToLine(const QString& path, const IndexedFile& f) {
  if (!f.accepted) return path + ": " + QString::fromStdString(f.message);
  return QString("%1: %2 frames, frames %3 to %4 marked, %5 seconds")
      .arg(path)
      .arg(f.frameCount)
      .arg(f.index.MarkIn)
      .arg(f.index.MarkOut)
      .arg(DurationText(f.index.MarkedDuration));
}

}  // namespace

int RunDuration(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Indexes an ILDA file as the item dialog does and prints its frame count, the marked "
      "range and that range's playing time in seconds, or the message that refuses the file. "
      "--in and --out act as Mark In and Mark Out pressed in that order.");
  parser.addHelpOption();
  const QCommandLineOption json("json", "Print one JSON object.");
  const QCommandLineOption speed("speed", "Scan speed in thousands of points a second, 1 to 30.",
                                 "S", "9");
  const QCommandLineOption repeat("repeat", "How often each frame is played, 1 to 100.", "R", "1");
  const QCommandLineOption markIn("in", "First marked frame (default 1).", "A");
  const QCommandLineOption markOut("out", "Last marked frame (default the last frame).", "B");
  parser.addOptions({json, speed, repeat, markIn, markOut});
  parser.addPositionalArgument("FILE", "The ILDA file.", "FILE.ild");
  if (!parser.parse(arguments)) return UsageError(parser.errorText());
  if (parser.isSet("help")) parser.showHelp(kExitOk);
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) return UsageError("give exactly one FILE");

  int speedValue = 9, repeatValue = 1;
  if (!IntOption(parser, speed, 1, 30, speedValue))
    return UsageError("--speed takes a whole number from 1 to 30");
  if (!IntOption(parser, repeat, 1, 100, repeatValue))
    return UsageError("--repeat takes a whole number from 1 to 100");
  const auto whole = [&](const QCommandLineOption& option) {
    bool ok = true;
    if (parser.isSet(option)) parser.value(option).toInt(&ok);
    return ok;
  };
  if (!whole(markIn) || !whole(markOut)) return UsageError("--in and --out take frame numbers");

  const QString path = files.front();
  IndexedFile indexed = IndexFile(path.toLocal8Bit().toStdString(), std::uint8_t(speedValue),
                                  std::uint8_t(repeatValue));
  if (indexed.accepted) {
    int first = 1, last = indexed.frameCount;
    if (!IntOption(parser, markIn, 1, indexed.frameCount, first) ||
        !IntOption(parser, markOut, 1, indexed.frameCount, last))
      return UsageError(
          QString("a mark must lie between 1 and the frame count, %1").arg(indexed.frameCount));
    MarkRange(indexed, first, last);
  }

  QTextStream out(stdout);
  if (parser.isSet(json))
    out << ToJson(path, indexed) << "\n";
  else
    out << ToLine(path, indexed) << "\n";
  return indexed.accepted ? kExitOk : kExitFailed;
}

}  // namespace vmb::cli
