/*
 * Converts one ILDA file to indexed colour and reports what was done. The palette is loaded from
 * the settings folder, ConvertToIndexed reads the input and writes the output with it, and the
 * returned summary is printed as text or JSON. Errors go to standard error, so standard output
 * holds only the summary.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/SettingsOption.h"
#include "ilda/IldaConvert.h"
#include "ilda/Palette.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Converts an ILDA file of formats 0, 1, 2 (colour tables), 4 and 5 (true colour) into one "
    "of formats 0 and 1, which the program plays: every point takes the nearest of the 64 "
    "colours of pangolin.dat by the CIE76 difference in L*a*b*. OUT is replaced only when the "
    "conversion is complete; a file that cannot be read whole is refused and nothing is written.";

QJsonObject ToJson(const std::string& in, const std::string& out, const ConversionSummary& s) {
  // The paths are decoded as UTF-8 for JSON, so bytes that are not valid UTF-8 are replaced here;
  // the text report keeps them.
  return QJsonObject{{"file", QString::fromStdString(in)},
                     {"out", QString::fromStdString(out)},
                     {"frames", s.frames},
                     {"points", double(s.points)},
                     {"colourTables", s.colourTables},
                     {"largestDistance", s.largestDistance},
                     {"darkPointsBlanked", double(s.darkPointsBlanked)}};
}

// Built as bytes, not as a QString, so that both paths are printed as they were given. The clauses
// on colour tables and blanked points appear only when their counts are above zero.
std::string Report(const std::string& in, const std::string& out, const ConversionSummary& s) {
  char distance[32];
  std::snprintf(distance, sizeof distance, "%.2f", s.largestDistance);
  std::string text = out + ": " + std::to_string(s.frames) + " frames, " +
                     std::to_string(s.points) + " points converted from " + in +
                     "; largest colour difference " + distance + " (CIE76)";
  if (s.colourTables > 0) text += "; " + std::to_string(s.colourTables) + " colour tables applied";
  if (s.darkPointsBlanked > 0)
    text += "; " + std::to_string(s.darkPointsBlanked) + " dark points blanked";
  return text + "\n";
}

}  // namespace

int RunConvert(const QStringList& arguments) {
  const QCommandLineOption json("json", "The summary as one JSON object.");
  const QCommandLineOption settings = SettingsOption();
  CommandLine line(kDescription, {settings, json});
  line.Parser().addPositionalArgument("IN", "The ILDA file to convert.");
  line.Parser().addPositionalArgument("OUT", "The ILDA file to write, of formats 0 and 1.");
  const std::optional<QStringList> files = line.Parse(arguments, Exactly(2), "give IN and OUT");
  if (!files) return kExitUsage;
  const std::string in = PathBytes(files->at(0));
  const std::string out = PathBytes(files->at(1));

  Palette palette;
  const PaletteLoad load =
      LoadPalette(CommandSettingsFolder(line, settings, "convert").path, palette);
  // A palette that fails to load does not end the command: the message is printed and the
  // conversion goes on with what the palette then holds, so the exit status can still be kExitOk.
  if (!load.status) PrintError("convert", load.status.message());
  const Result<ConversionSummary> done = ConvertToIndexed(in, out, palette);
  if (!done) {
    PrintError("convert", in + ": " + done.message());
    return kExitFailed;
  }
  if (line.Parser().isSet(json)) {
    QTextStream(stdout) << QJsonDocument(ToJson(in, out, *done)).toJson(QJsonDocument::Compact)
                        << "\n";
  } else {
    // Written by length and without decoding, which leaves the bytes of the paths unchanged.
    const std::string text = Report(in, out, *done);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  return kExitOk;
}

}  // namespace vmb::cli
