/*
 * Tests the conversion of true colour ILDA files to palette colours, and the drawing of both kinds
 * of file. The fixture writes one small true colour file and loads the palette; the tests run `vmb
 * convert` and `vmb render` on it and look at bytes, messages and pixels. The converter is also
 * called directly in this process, so the command's output can be compared with it byte for byte.
 * Refusals must give the right status and message and leave no output file.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "ilda/IldaConvert.h"
#include "ilda/IldaFile.h"
#include "ilda/Palette.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;

TestPoint Coloured(std::int16_t x, std::int16_t y, std::uint8_t status, std::uint8_t red,
                   std::uint8_t green, std::uint8_t blue) {
  // The braces set the first members in order; the colours are assigned by name afterwards.
  TestPoint p{x, y, status, 0, 0};
  p.red = red;
  p.green = green;
  p.blue = blue;
  return p;
}

// Holds the input and the palette for the tests below. `dir` is declared first, so it exists
// before the constructor writes into it and outlives the other members.
class ConvertCommandTest : public testing::Test {
 protected:
  ConvertCommandTest() {
    LoadPalette(VMB_DATA_DIR, palette);
    // Frame 1, true colour 2D: a dot at the centre, then a diagonal to the top right in an
    // orange. Frame 2, true colour 3D: one point at the bottom left in a blue.
    file = IldaBuilder()
               .Frame(5, {Coloured(0, 0, 0, 250, 120, 10), Coloured(32767, 32767, 0, 250, 120, 10)})
               .Frame(4, {Coloured(-32768, -32768, 0, 20, 30, 240)})
               .WriteTo(dir / "true.ild");
  }
  std::string Out(const char* name) { return (dir / name).string(); }

  TempDir dir;
  Palette palette;
  std::string file;
};

TEST_F(ConvertCommandTest, WritesTheConversionAndTellsWhatItConverted) {
  const CliResult r = RunVmb({"convert", file, Out("out.ild")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The same bytes as the converter gives with the palette beside vmb.
  ASSERT_TRUE(ConvertToIndexed(file, Out("core.ild"), palette));
  EXPECT_EQ(ReadAllBytes(Out("out.ild")), ReadAllBytes(Out("core.ild")));
  // Byte 7 of an ILDA header is the format code. The first frame was 2D true colour, format 5, and
  // must become 2D indexed, format 1.
  EXPECT_EQ(ReadAllBytes(Out("out.ild"))[7], 1);
  EXPECT_NE(r.out.find("2 frames, 3 points converted"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("largest colour difference "), std::string::npos) << r.out;

  const CliResult json = RunVmb({"convert", "--json", file, Out("out.ild")});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
  EXPECT_EQ(o["frames"].toInt(), 2);
  EXPECT_EQ(o["points"].toInt(), 3);
  EXPECT_EQ(o["out"].toString().toStdString(), Out("out.ild"));
  // The orange and the blue are not in the palette: both are some way off.
  EXPECT_GT(o["largestDistance"].toDouble(), 1.0);
}

TEST_F(ConvertCommandTest, RefusalsAndMistakes) {
  auto cut = ReadAllBytes(file);
  // Four bytes are less than a point record or a header, so the cut leaves the last record
  // incomplete.
  cut.resize(cut.size() - 4);
  WriteAllBytes(dir / "cut.ild", cut);
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  };
  // Status 1 is for files that cannot be read or written, status 2 for mistakes in the command
  // line. The directory "no" does not exist, so the third case fails at writing although its input
  // is good.
  const std::vector<Case> cases = {
      {{"convert", Out("cut.ild"), Out("x.ild")}, 1, "The file ends at byte"},
      {{"convert", Out("none.ild"), Out("x.ild")}, 1, "Cannot open"},
      {{"convert", file, (dir / "no" / "x.ild").string()}, 1, "File write error"},
      {{"convert", file}, 2, "IN and OUT"},
      {{"convert", "--frames", file, Out("x.ild")}, 2, "frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CliResult r = RunVmb(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Checked after every case, so a refusal may not leave even an empty or partial output.
    EXPECT_FALSE(fs::exists(Out("x.ild")));
  }
}

TEST_F(ConvertCommandTest, RendersTrueColourInItsOwnColours) {
  const CliResult r = RunVmb({"render", "--true-colour", file, Out("own.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage own(QString::fromStdString(Out("own.png")));
  // The diagonal from pixel 147, 150 to 296, 1, in the file's orange.
  EXPECT_EQ(own.pixel(147, 150), qRgb(250, 120, 10));
  // Pixel rows count downwards, so the largest y of the file lands near row 0.
  EXPECT_EQ(own.pixel(296, 1), qRgb(250, 120, 10));
  const CliResult second =
      RunVmb({"render", "--true-colour", "--frame", "2", "--scale", "64", file, Out("two.png")});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(QImage(QString::fromStdString(Out("two.png"))).pixel(0, 91), qRgb(20, 30, 240));

  // The converted file drawn as the program draws it: the palette's nearest colour.
  ASSERT_EQ(RunVmb({"convert", file, Out("out.ild")}).exitCode, 0);
  ASSERT_EQ(RunVmb({"render", Out("out.ild"), Out("indexed.png")}).exitCode, 0);
  // The colour index of the first point: a 32-byte header, then two bytes each for x and y and one
  // for status, which puts the index at offset 5 of the record. Both points of the frame have the
  // same orange, so this index also holds for the end of the diagonal checked below.
  const std::uint8_t index = ReadAllBytes(Out("out.ild"))[32 + 5];
  const Rgb c = palette.PreviewPalette[index];
  EXPECT_EQ(QImage(QString::fromStdString(Out("indexed.png"))).pixel(296, 1),
            qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
}

TEST_F(ConvertCommandTest, TrueColourRenderingIsForFormatsFourAndFive) {
  const std::string indexed = IldaBuilder().FrameOf(0, 3).End().WriteTo(dir / "indexed.ild");
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // The two ways of drawing exclude each other's formats: --true-colour refuses the indexed file,
  // and plain rendering refuses the true colour one. Frame numbers start at 1, so 3 is the first
  // one past the end of a file of two frames.
  const std::vector<Case> cases = {
      {{"render", "--true-colour", indexed, Out("x.png")}, "frame 1 has format 0"},
      {{"render", "--true-colour", "--frame", "3", file, Out("x.png")},
       "no frame 3; the file has 2 frames"},
      {{"render", file, Out("x.png")}, "Bad Format Code: 0 0 0 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CliResult r = RunVmb(c.arguments);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Out("x.png")));
  }
}

}  // namespace
}  // namespace vmb::test
