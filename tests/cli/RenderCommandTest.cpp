/*
 * Runs vmb's render command on small ILDA files and checks the picture it writes, its exit code
 * and its stderr. The fixture writes a two-frame file into a temporary folder, each test draws
 * from it or from a file of its own, and the PNG is read back with QImage. Expected colours are
 * looked up by loading a palette in the test process, so program and test must agree on the
 * palette file, not on colour values written down here. Positions are fixed pixels worked out from
 * the scale in use.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "ilda/Palette.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

// Reads the installed palette, so it gives the right expectation for runs that draw with an
// unchanged copy of pangolin.dat.
QRgb PaletteColour(int index) {
  Palette palette;
  LoadPalette(VMB_DATA_DIR, palette);
  const Rgb c = palette.PreviewPalette[std::size_t(index)];
  return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

// Counts pixels that differ from opaque black. An image that could not be loaded has no rows and
// counts 0.
int LitPixels(const QImage& image) {
  int lit = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) lit += image.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
  return lit;
}

class RenderCommandTest : public testing::Test {
 protected:
  RenderCommandTest() {
    // Frame 1: a dot at the centre in colour 1, then a diagonal to the top right in colour 2,
    // then a blanked move. Frame 2: one point at the bottom left in colour 3.
    file = IldaBuilder()
               .Frame(0, {{0, 0, 0, 1}, {32767, 32767, 0, 2}, {-32768, 0, 0x40, 4}})
               .Frame(1, {{-32768, -32768, 0, 3}})
               .End()
               .WriteTo(dir / "two.ild");
  }
  std::string Out(const char* name) { return (dir / name).string(); }

  TempDir dir;
  std::string file;
};

// The diagonal starts on the dot and is drawn after it, so the centre shows colour 2 and not
// colour 1. It runs from column 147 to 296 and from row 150 up to 1, one pixel a step, which makes
// 150 lit pixels; 221, 76 is 74 steps along it. A larger count would mean that the blanked move
// was drawn as well.
TEST_F(RenderCommandTest, DrawsTheFirstFrameOnThePreviewScale) {
  const CliResult r = RunVmb({"render", file, Out("one.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage image(QString::fromStdString(Out("one.png")));
  ASSERT_EQ(image.size(), QSize(300, 300));  // the preview box's pixels
  // Coordinate 0 is unit 127 across and 129 down, pixel 147, 150; 32767 is unit 255, 1, pixel
  // 296, 1.
  EXPECT_EQ(image.pixel(147, 150), PaletteColour(2));
  EXPECT_EQ(image.pixel(221, 76), PaletteColour(2));
  EXPECT_EQ(image.pixel(296, 1), PaletteColour(2));
  EXPECT_EQ(LitPixels(image), 150);  // the diagonal, both ends included; the blanked move is dark
}

// Frames are counted from 1, so 2 is the single point at the bottom left. A frame of one point
// still lights one pixel, although there is no line to draw.
TEST_F(RenderCommandTest, DrawsTheChosenFrameOnTheThumbnailScale) {
  const CliResult r = RunVmb({"render", "--frame", "2", "--scale", "64", file, Out("two.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage image(QString::fromStdString(Out("two.png")));
  ASSERT_EQ(image.size(), QSize(96, 96));           // a browser thumbnail's pixels
  EXPECT_EQ(image.pixel(0, 91), PaletteColour(3));  // unit 0, 64
  EXPECT_EQ(LitPixels(image), 1);

  // Without --scale the same frame comes out on the preview scale: unit 256 * 300 / 258 is 297.67,
  // cut to row 297. This run also covers the --frame=N spelling.
  const CliResult preview = RunVmb({"render", "--frame=2", file, Out("two-256.png")});
  ASSERT_EQ(preview.exitCode, 0) << preview.err;
  // Unit 0, 256 of the preview's range of 258.
  EXPECT_EQ(QImage(QString::fromStdString(Out("two-256.png"))).pixel(0, 297), PaletteColour(3));
}

TEST_F(RenderCommandTest, TakesThePaletteOfTheGivenSettingsFolder) {
  // The installed palette with colour 3 changed.
  const std::filesystem::path settings = dir / "settings";
  std::filesystem::create_directory(settings);
  std::string text;
  for (const std::uint8_t byte : ReadAllBytes(std::filesystem::path(VMB_DATA_DIR) / "pangolin.dat"))
    text += char(byte);
  const std::string colour3 = "C03 R = 255 G =  48 B =   0";
  // The row must be found with exactly this spacing; replace() at npos would throw.
  ASSERT_NE(text.find(colour3), std::string::npos);
  text.replace(text.find(colour3), colour3.size(), "C03 R =  10 G = 200 B =  30");
  WriteAllBytes(settings / "pangolin.dat", std::vector<std::uint8_t>(text.begin(), text.end()));
  Palette own;
  LoadPalette(settings, own);
  const Rgb c = own.PreviewPalette[3];
  // If the two colours were equal, the pixel check below would pass with the installed palette
  // too.
  ASSERT_NE(qRgb(RedOf(c), GreenOf(c), BlueOf(c)), PaletteColour(3));

  const CliResult r =
      RunVmb({"render", "--settings", settings.string(), "--frame", "2", file, Out("own.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(QImage(QString::fromStdString(Out("own.png"))).pixel(0, 297),
            qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
}

TEST_F(RenderCommandTest, AMissingPaletteIsToldOnceAndNotCreated) {
  // A settings folder without pangolin.dat, run by a vmb that has no data files to copy into
  // it, draws with a black palette.
  const std::filesystem::path empty = dir / "empty";
  // The copy sits alone in its own tree, so there is no data file beside it or in a share folder
  // next to bin.
  const std::filesystem::path bare = dir / "bare/bin/vmb";
  std::filesystem::create_directory(empty);
  std::filesystem::create_directories(bare.parent_path());
  std::filesystem::copy_file(VmbPath(), bare);
  const CliResult r =
      RunProgram(bare.string(), {"render", "--settings", empty.string(), file, Out("dark.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err,
            "vmb render: pangolin.dat is missing or empty; every colour is drawn in black.\n");
  EXPECT_FALSE(std::filesystem::exists(empty / "pangolin.dat"));
  EXPECT_EQ(LitPixels(QImage(QString::fromStdString(Out("dark.png")))), 0);
}

// Exit code 1 is for a file or frame that cannot be drawn, 2 for arguments that are wrong in
// themselves. That is why frame 3 of two gives 1, while frame 0, which no file can have, gives 2.
// The cases share one output name, so the check after each run also shows that no earlier refusal
// left a picture.
TEST_F(RenderCommandTest, RefusesFilesAndFramesItCannotDraw) {
  auto bytes = ReadAllBytes(file);
  bytes[0] = 'X';
  WriteAllBytes(dir / "bad.ild", bytes);
  const std::string table = IldaBuilder().FrameOf(0, 2).Header(2, 0).WriteTo(dir / "table.ild");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"render", (dir / "bad.ild").string(), Out("x.png")},
       1,
       "File open error. Bad ILDA identificator:XLDA"},
      {{"render", (dir / "none.ild").string(), Out("x.png")}, 1, "Cannot open"},
      {{"render", "--frame", "3", file, Out("x.png")}, 1, "no frame 3; the file has 2 frames"},
      {{"render", "--frame", "2", table, Out("x.png")}, 1, "unsupported format code 2"},
      {{"render", "--frame", "0", file, Out("x.png")}, 2, "--frame"},
      {{"render", "--frame", "two", file, Out("x.png")}, 2, "--frame"},
      {{"render", "--scale", "128", file, Out("x.png")}, 2, "--scale"},
      {{"render", file}, 2, "FILE and OUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CliResult r = RunVmb(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Out("x.png")));
  }
}

// The threshold asks for a substantial drawing and leaves the exact pixel count open.
TEST_F(RenderCommandTest, DrawsRealFiles) {
  const std::string barney = std::string(VMB_REAL_DATA_DIR) + "/dim13/testdata/barney.ild";
  const CliResult r = RunVmb({"render", "--frame", "19", barney, Out("barney.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(LitPixels(QImage(QString::fromStdString(Out("barney.png")))), 500);
}

}  // namespace
}  // namespace vmb::test
