/*
 * Draws one chosen frame of an ILDA file into a square pixel canvas and saves that canvas as a
 * PNG. RunRender checks the arguments, picks canvas size and scale together, and takes one of two
 * paths: indexed frames are found by walking the sections and coloured from the palette,
 * true-colour frames are left to DrawTrueColourFrame. Both paths give back the point count or a
 * failure, and the canvas they draw on is encoded and written only after drawing has succeeded.
 */
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>

#include "base/ReplacingWriter.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/PngFile.h"
#include "cli/SettingsOption.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaConvert.h"
#include "ilda/IldaFile.h"
#include "ilda/Palette.h"
#include "ilda/PixelCanvas.h"
#include "ilda/SectionCursor.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Draws one frame of an ILDA file as the program's preview (256) or thumbnail (64) does, "
    "with the palette of pangolin.dat in the settings folder, onto a black square image of the "
    "box's size: 300 pixels for the preview, 96 for a thumbnail. With --true-colour a frame of "
    "format 4 or 5 is drawn in its points' own colours, which the program does not play, to "
    "compare with its conversion.";

// Walks the sections from the start to frame `wanted` (1-based) as the previews walk them;
// the cursor is left at that frame. The failure says why the walk stopped before it.
Status FindFrame(SectionCursor& section, std::int64_t wanted) {
  // Sections are counted from 1, and a bad one ends the walk even when it lies before the wanted
  // frame. With three frames and `wanted` 5, the empty section met at frame 4 ends it, and the
  // message gives 4 - 1 = 3 frames.
  for (std::int64_t frame = 1;; ++frame, section.Next()) {
    if (section.Check() != HeaderCheck::Ok)
      return Failure{"frame " + std::to_string(frame) + ": " +
                     HeaderCheckMessage(section.Header())};
    if (section.Format() > 1)
      return Failure{"frame " + std::to_string(frame) + " has the unsupported format code " +
                     std::to_string(section.Format())};
    // A section without points marks the end. It is tested before the number is compared, so that
    // the end section is not taken for the wanted frame.
    if (section.Points() == 0)
      return Failure{"there is no frame " + std::to_string(wanted) + "; the file has " +
                     std::to_string(frame - 1) + " frames"};
    if (frame == wanted) return {};
  }
}

// Encodes the image in memory and writes it as any other file is written, so that a failed
// write leaves an older image whole.
Status WritePng(const PixelCanvas& canvas, const std::string& path) {
  const Result<std::vector<std::uint8_t>> png = EncodePng(canvas);
  if (!png) return Failure{png.message() + "; " + path + " was not written"};
  return ReplaceFileContents(path, *png);
}

// Draws frame `frame` of a file the program plays, in the palette's colours; gives its points.
Result<int> DrawIndexedFrame(const std::string& path, std::int64_t frame, Canvas& canvas,
                             FrameScale scale, const std::function<SettingsFolder()>& folder) {
  // This failure is passed on as it is, while a failure of the walk below gets the path put in
  // front.
  if (const Result<std::int32_t> check = CheckFirstHeader(path); !check) return check.failure();
  IldaReader reader;
  if (const Status opened = reader.Open(path); !opened) return opened.failure();
  SectionCursor section(reader, 1);
  if (const Status found = FindFrame(section, frame); !found)
    return Failure{path + ": " + found.message()};
  Palette palette;
  // `folder` is called only now, so a file that cannot be opened or lacks the frame is reported
  // without the settings folder being looked up.
  const PaletteLoad load = LoadPalette(folder().path, palette);
  // A palette that fails to load is reported but does not stop the command: the frame is drawn
  // with what `palette` then holds.
  if (!load.status) PrintError("render", load.status.message());
  DrawPoints(section, canvas, scale, palette);
  return int(section.Points());
}

// Draws frame `frame` of a true-colour file in its own colours; gives its points.
Result<int> DrawOwnColourFrame(const std::string& path, std::int64_t frame, Canvas& canvas,
                               FrameScale scale) {
  IldaReader reader;
  if (const Status opened = reader.Open(path); !opened) return opened.failure();
  Result<int> drawn = DrawTrueColourFrame(reader, frame, canvas, scale);
  if (!drawn) return Failure{path + ": " + drawn.message()};
  return drawn;
}

}  // namespace

int RunRender(const QStringList& arguments) {
  const QCommandLineOption frameOption("frame", "The frame to draw, counted from 1.", "N", "1");
  const QCommandLineOption scaleOption("scale", "256 (the preview) or 64 (a thumbnail).", "256|64",
                                       "256");
  const QCommandLineOption trueColourOption(
      "true-colour", "Draw a true-colour frame (format 4 or 5) in its own colours.");
  const QCommandLineOption settings = SettingsOption();
  CommandLine line(kDescription, {settings, frameOption, scaleOption, trueColourOption});
  line.Parser().addPositionalArgument("FILE", "The ILDA file.");
  line.Parser().addPositionalArgument("OUT", "The PNG image to write.");
  const std::optional<QStringList> files = line.Parse(arguments, Exactly(2), "give FILE and OUT");
  if (!files) return kExitUsage;
  // There is no upper limit here because the number of frames is known only once the file is
  // walked; a number too high fails there.
  const std::optional<std::int64_t> frame = line.WholeNumber(frameOption, {1, std::nullopt}, 1);
  if (!frame) return kExitUsage;
  const QString scaleText = line.Parser().value(scaleOption);
  // The value is compared as text, so another spelling such as 064 is refused too.
  if (scaleText != "256" && scaleText != "64") return line.UsageError("--scale is 256 or 64");
  const bool preview = scaleText == "256";
  const QString& file = files->at(0);
  const QString& image = files->at(1);

  const std::string path = PathBytes(file);
  // The very pixels of the preview box or of a browser thumbnail.
  PixelCanvas canvas(preview ? kPreviewRange : kThumbnailRange,
                     preview ? kPreviewPixels : kThumbnailPixels);
  const FrameScale scale = preview ? FrameScale::Preview256 : FrameScale::Thumbnail64;
  // The lambda holds references to locals, which is enough because it runs, if at all, before this
  // statement ends. A true-colour drawing does not use it and needs no settings folder.
  const Result<int> drawn = line.Parser().isSet(trueColourOption)
                                ? DrawOwnColourFrame(path, *frame, canvas, scale)
                                : DrawIndexedFrame(path, *frame, canvas, scale, [&] {
                                    return CommandSettingsFolder(line, settings, "render");
                                  });
  // OUT has not been touched yet, so a failed drawing leaves an existing image as it was.
  if (!drawn) {
    PrintError("render", drawn.message());
    return kExitFailed;
  }
  if (const Status written = WritePng(canvas, PathBytes(image)); !written) {
    PrintError("render", written.message());
    return kExitFailed;
  }
  const std::string done = PathBytes(image) + ": frame " + std::to_string(*frame) + " of " + path +
                           ", " + std::to_string(*drawn) + " points\n";
  std::fwrite(done.data(), 1, done.size(), stdout);
  return kExitOk;
}

}  // namespace vmb::cli
