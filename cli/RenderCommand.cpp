#include <QCoreApplication>
#include <QTextStream>
#include <cstdint>
#include <optional>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ImageCanvas.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaFile.h"
#include "ilda/Palette.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Draws one frame of an ILDA file as the program's preview (256) or thumbnail (64) does, "
    "with the palette of pangolin.dat, onto a black square image, one pixel per unit.";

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
  const QCommandLineOption frameOption("frame", "The frame to draw, counted from 1.", "N", "1");
  const QCommandLineOption scaleOption("scale", "256 (the preview) or 64 (a thumbnail).", "256|64",
                                       "256");
  CommandLine line(kDescription, {frameOption, scaleOption});
  line.Parser().addPositionalArgument("FILE", "The ILDA file.");
  line.Parser().addPositionalArgument("OUT", "The PNG image to write.");
  const std::optional<QStringList> files = line.Parse(arguments, Exactly(2), "give FILE and OUT");
  if (!files) return kExitUsage;
  const std::optional<std::int64_t> frame = line.WholeNumber(frameOption, {1, std::nullopt}, 1);
  if (!frame) return kExitUsage;
  const QString scaleText = line.Parser().value(scaleOption);
  if (scaleText != "256" && scaleText != "64") return line.UsageError("--scale is 256 or 64");
  const bool preview = scaleText == "256";
  const QString& file = files->at(0);
  const QString& image = files->at(1);

  const std::string path = PathBytes(file);
  const FirstHeaderCheck check = CheckFirstHeader(path);
  if (!check.ok) {
    PrintError("render", check.message);
    return kExitFailed;
  }
  IldaReader reader;
  std::string openError;
  if (!reader.Open(path, &openError)) {
    PrintError("render", openError);
    return kExitFailed;
  }
  const FoundFrame found = FindFrame(reader, *frame);
  if (!found.ok) {
    PrintError("render", path + ": " + found.message);
    return kExitFailed;
  }

  Palette palette;
  const PaletteLoad load = LoadPalette(PathBytes(QCoreApplication::applicationDirPath()), palette);
  if (const std::string problem = load.Message(); !problem.empty())
    PrintError("render", "pangolin.dat: " + problem);

  ImageCanvas canvas(preview ? kPreviewRange : kThumbnailRange);
  DrawPoints(reader, found.position + kHeaderSize, found.header, canvas,
             preview ? FrameScale::Preview256 : FrameScale::Thumbnail64, palette);
  if (!canvas.image().save(image, "PNG")) {
    PrintError("render", "cannot write " + PathBytes(image));
    return kExitFailed;
  }
  QTextStream(stdout) << image << ": frame " << *frame << " of " << file << ", "
                      << found.header.PointCount << " points\n";
  return kExitOk;
}

}  // namespace vmb::cli
