/*
 * Prints the tempo and beat times of one audio file, as text or as one JSON object. The decoder
 * opens the file as an audio source, the detector turns that source into a beat grid, and one of
 * two formatters writes it. Both formatters give the tempo to two decimals and the beats to
 * milliseconds.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cmath>
#include <optional>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "show/track/aubio/AubioBeats.h"
#include "show/track/sndfile/SndfileDecoder.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Finds the beats of an audio file (WAV, FLAC, Ogg Vorbis, Opus, MP3) and prints its tempo "
    "in beats per minute and each beat's time in seconds from the start, one a line.";

// Beat times to the millisecond, finer than any frame of a show.
double ToMilliseconds(double seconds) {
  // 1.23456 s becomes 1234.56, rounds to 1235 and comes back as 1.235.
  return std::round(seconds * 1000) / 1000;
}

QByteArray ToJson(const QString& path, const BeatGrid& grid) {
  QJsonArray beats;
  for (const double beat : grid.beats) beats.append(ToMilliseconds(beat));
  // The tempo is rounded in the same way to hundredths: 119.987 becomes 11998.7, then 11999, then
  // 119.99.
  const QJsonObject object{
      {"path", path}, {"tempo", std::round(grid.tempo * 100) / 100}, {"beats", beats}};
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString ToText(const QString& path, const BeatGrid& grid) {
  QString text = QString("%1: tempo %2 BPM, %3 beats\n")
                     .arg(path, QString::number(grid.tempo, 'f', 2))
                     .arg(grid.beats.size());
  for (const double beat : grid.beats) text += QString::number(beat, 'f', 3) + "\n";
  return text;
}

}  // namespace

int RunBeats(const QStringList& arguments) {
  const QCommandLineOption json("json", "Print one JSON object: path, tempo and beats.");
  CommandLine line(kDescription, {json});
  line.Parser().addPositionalArgument("AUDIO", "The audio file.", "AUDIO");
  const std::optional<QStringList> files =
      line.Parse(arguments, Exactly(1), "give exactly one AUDIO");
  if (!files) return kExitUsage;
  // Parse has found one positional argument after the command's name, so the list cannot be empty
  // here.
  const QString& command = arguments.front();
  const QString path = files->front();

  // Declared before the source, so that the source is destroyed first and the decoder outlives it.
  SndfileDecoder decoder;
  Result<std::unique_ptr<AudioSource>> source = decoder.Open(PathBytes(path));
  if (!source) {
    PrintError(command, source.message());
    return kExitFailed;
  }
  const Result<BeatGrid> grid = DetectBeats(*source.value(), nullptr);
  if (!grid) {
    PrintError(command, grid.message());
    return kExitFailed;
  }
  QTextStream out(stdout);
  if (line.Parser().isSet(json))
    out << ToJson(path, *grid) << "\n";
  else
    out << ToText(path, *grid);
  return kExitOk;
}

}  // namespace vmb::cli
