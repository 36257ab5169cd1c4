#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "cli/Commands.h"
#include "cli/ImageCanvas.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaFile.h"
#include "ilda/Palette.h"

namespace vmb::cli {
namespace {

struct FoundFrame {
  bool ok = false;
  std::string message;
  std::int64_t position = 0;  // 1-based position of the frame's header
  IldaHeader header;
};

// Walks the sections from the start to frame `wanted` (1-based) as the previews walk them.
FoundFrame FindFrame(IldaReader& reader, std::int64_t wanted) {
  FoundFrame found;
  std::int64_t position = 1;
  for (std::int64_t frame = 1;; ++frame) {
    const IldaHeader header = reader.ReadHeader(position);
    if (CheckHeader(header) != HeaderCheck::Ok) {
      found.message = "frame " + std::to_string(frame) + ": " + HeaderCheckMessage(header);
      return found;
    }
    if (header.FormatCode > 1) {
      found.message = "frame " + std::to_string(frame) + " has the unsupported format code " +
                      std::to_string(header.FormatCode);
      return found;
    }
    if (header.PointCount == 0) {
      found.message = "there is no frame " + std::to_string(wanted) + "; the file has " +
                      std::to_string(frame - 1) + " frames";
      return found;
    }
    if (frame == wanted) {
      found.ok = true;
      found.position = position;
      found.header = header;
      return found;
    }
    position = NextSectionPosition(position, header);
  }
}

}  // namespace

int RunRender(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Draws one frame of an ILDA file as the program's preview (256) or thumbnail (64) does, "
      "with the palette of pangolin.dat, onto a black square image, one pixel per unit.");
  parser.addHelpOption();
  const QCommandLineOption frameOption("frame", "The frame to draw, counted from 1.", "N", "1");
  const QCommandLineOption scaleOption("scale", "256 (the preview) or 64 (a thumbnail).", "256|64",
                                       "256");
  parser.addOption(frameOption);
  parser.addOption(scaleOption);
  parser.addPositionalArgument("FILE", "The ILDA file.");
  parser.addPositionalArgument("OUT", "The PNG image to write.");
  QTextStream err(stderr);
  if (!parser.parse(arguments)) {
    err << "vmb render: " << parser.errorText() << "\n";
    return kExitUsage;
  }
  if (parser.isSet("help")) parser.showHelp(kExitOk);
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) {
    err << "vmb render: FILE and OUT are needed\n";
    return kExitUsage;
  }
  bool numeric = false;
  const qlonglong frame = parser.value(frameOption).toLongLong(&numeric);
  if (!numeric || frame < 1) {
    err << "vmb render: --frame takes a number from 1 on\n";
    return kExitUsage;
  }
  const QString scaleText = parser.value(scaleOption);
  if (scaleText != "256" && scaleText != "64") {
    err << "vmb render: --scale is 256 or 64\n";
    return kExitUsage;
  }
  const bool preview = scaleText == "256";

  const std::string path = files[0].toLocal8Bit().toStdString();
  const FirstHeaderCheck check = CheckFirstHeader(path);
  if (!check.ok) {
    err << QString::fromLocal8Bit(check.message) << "\n";
    return kExitFailed;
  }
  IldaReader reader;
  std::string openError;
  if (!reader.Open(path, &openError)) {
    err << QString::fromLocal8Bit(openError) << "\n";
    return kExitFailed;
  }
  const FoundFrame found = FindFrame(reader, frame);
  if (!found.ok) {
    err << files[0] << ": " << QString::fromLocal8Bit(found.message) << "\n";
    return kExitFailed;
  }

  Palette palette;
  const PaletteLoad load =
      LoadPalette(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString(), palette);
  if (const std::string problem = load.Message(); !problem.empty())
    err << "vmb render: pangolin.dat: " << QString::fromLocal8Bit(problem) << "\n";

  ImageCanvas canvas(preview ? kPreviewRange : kThumbnailRange);
  DrawPoints(reader, found.position + kHeaderSize, found.header, canvas,
             preview ? FrameScale::Preview256 : FrameScale::Thumbnail64, palette);
  if (!canvas.image().save(files[1], "PNG")) {
    err << "vmb render: cannot write " << files[1] << "\n";
    return kExitFailed;
  }
  QTextStream(stdout) << files[1] << ": frame " << frame << " of " << files[0] << ", "
                      << found.header.PointCount << " points\n";
  return kExitOk;
}

}  // namespace vmb::cli
