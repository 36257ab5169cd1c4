/*
 * Tests the reading of the colour palette, from one number field up to the file pangolin.dat, and
 * the choice of a point's colour. LenientNumber reads a field, ParsePalette turns 64 rows of 29
 * bytes into colours, and LoadPalette fetches those bytes from a directory. Faulty input does not
 * stop the load: the rows concerned turn black and are listed by index from 0, and the status
 * carries a message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <limits>

#include "ilda/Palette.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using test::MessageOf;

// One 29-byte row with the three fields at offsets 8, 16 and 24.
std::string Row(const std::string& red, const std::string& green, const std::string& blue) {
  std::string row = "C00 R = " + red + " G = " + green + " B = " + blue + "\r\n";
  // Each field must be three characters wide, or the later offsets shift. EXPECT is used because a
  // fatal ASSERT cannot stand in a function that returns a value.
  EXPECT_EQ(row.size(), 29u);
  return row;
}

std::vector<std::uint8_t> Rows(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> bytes;
  for (const std::string& r : rows) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

TEST(LenientNumber, ReadsLikeAForgivingParser) {
  struct Case {
    const char* text;
    double expected;
  };
  // Blanks are skipped even between digits, so "1 2" is 12 and "1 E 2" is 100. Reading stops at
  // the first character that does not fit, and an exponent without digits is dropped: "1E+" gives
  // 1 and "7Ex" gives 7. Without a leading number the result is 0, as for "E2".
  for (const Case& c :
       {Case{"  7", 7},    Case{"   ", 0},     Case{"255", 255},  Case{"1 2", 12},
        Case{"12x", 12},   Case{"abc", 0},     Case{"-5 ", -5},   Case{"2.5", 2.5},
        Case{"", 0},       Case{"1E2", 100},   Case{"1e2", 100},  Case{"1 E 2", 100},
        Case{"2.5E1", 25}, Case{"-3E+1", -30}, Case{"4E-1", 0.4}, Case{"1E", 1},
        Case{"1E+", 1},    Case{"7Ex", 7},     Case{"E2", 0},     Case{"0E999", 0},
        Case{"1E-999", 0}}) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(LenientNumber(c.text), c.expected);
  }
}

TEST(ParsePalette, BuildsRgbValuesFromTheThreeFields) {
  std::vector<std::string> rows(64, Row("  0", "  0", "  0"));
  rows[0] = Row("255", "  0", "  0");
  rows[1] = Row("  0", "  0", "255");
  rows[2] = Row("  7", "   ", "2.5");  // 2.5 rounds to the even 2
  Palette palette;
  const PaletteLoad load = ParsePalette(Rows(rows), palette);
  EXPECT_EQ(MessageOf(load.status), "");
  EXPECT_EQ(palette.PreviewPalette[0], 255u);
  // Blue sits in the third byte, 255 * 65536, and red in the lowest.
  EXPECT_EQ(palette.PreviewPalette[1], 16711680u);
  EXPECT_EQ(palette.PaletteRed[2], 7);
  EXPECT_EQ(palette.PaletteGreen[2], 0);
  EXPECT_EQ(palette.PaletteBlue[2], 2);
  // The 64 rows fill entries 0 to 63, so this one stays black.
  EXPECT_EQ(palette.PreviewPalette[64], 0u);
}

TEST(LenientNumber, AnExponentTooLargeForADoubleGivesInfinity) {
  // Infinity lies outside 0..255 as any other number that is too large, so a range check still
  // catches it.
  EXPECT_EQ(LenientNumber("1E999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(LenientNumber("-1E999"), -std::numeric_limits<double>::infinity());
}

TEST(ParsePalette, AFieldWithAnExponentIsReadWithIt) {
  std::vector<std::string> rows(64, Row("  0", "  0", "  0"));
  rows[0] = Row("1E2", "2e1", " 5 ");
  rows[1] = Row("3E2", "  1", "  1");  // 300 lies outside 0..255
  Palette palette;
  const PaletteLoad load = ParsePalette(Rows(rows), palette);
  EXPECT_EQ(palette.PaletteRed[0], 100);
  EXPECT_EQ(palette.PaletteGreen[0], 20);
  EXPECT_EQ(palette.PreviewPalette[0], MakeRgb(100, 20, 5));
  // The exponent is applied before the range is checked: "3E2" is 300 and not 3.
  EXPECT_EQ(load.badRows, (std::vector<int>{1}));
}

TEST(ParsePalette, ARowOutOfRangeTurnsBlackAndIsNamedOnce) {
  std::vector<std::string> rows(64, Row("100", "100", "100"));
  rows[4] = Row("300", " 10", " 10");
  rows[9] = Row(" -1", " 10", " 10");
  Palette palette;
  const PaletteLoad load = ParsePalette(Rows(rows), palette);
  // The list counts rows from 0, the message from 1, hence "row 5, 10" below.
  EXPECT_EQ(load.badRows, (std::vector<int>{4, 9}));
  EXPECT_EQ(palette.PreviewPalette[4], 0u);
  // The field itself was a valid 10, but one bad field blackens the whole row.
  EXPECT_EQ(palette.PaletteGreen[4], 0);
  EXPECT_EQ(palette.PreviewPalette[5], MakeRgb(100, 100, 100));
  EXPECT_NE(MessageOf(load.status).find("row 5, 10"), std::string::npos);
}

TEST(ParsePalette, AShortFileReadsItsMissingRowsAsBlack) {
  std::vector<std::string> rows(3, Row("200", "200", "200"));
  Palette palette;
  // Anything but black will do: it proves that the missing rows are written as 0 and not just
  // skipped.
  palette.PreviewPalette.fill(123);
  const PaletteLoad load = ParsePalette(Rows(rows), palette);
  EXPECT_EQ(palette.PreviewPalette[2], MakeRgb(200, 200, 200));
  EXPECT_EQ(palette.PreviewPalette[3], 0u);
  EXPECT_EQ(palette.PreviewPalette[63], 0u);
  // Rows 0 to 2 are there, which leaves 64 - 3 = 61, starting at index 3.
  ASSERT_EQ(load.shortRows.size(), 61u);
  EXPECT_EQ(load.shortRows.front(), 3);
  EXPECT_NE(MessageOf(load.status).find("too short"), std::string::npos);
}

TEST(LoadPalette, ReadsAMissingFileAsEmptyWithoutCreatingItAndReadsTheShippedOne) {
  test::TempDir dir;
  Palette palette;
  // Takes the directory alone; LoadPalette adds the file name itself.
  const PaletteLoad missing = LoadPalette(dir.path(), palette);
  EXPECT_FALSE(std::filesystem::exists(dir / "pangolin.dat"));
  EXPECT_EQ(missing.shortRows.size(), 64u);
  EXPECT_NE(MessageOf(missing.status).find("missing or empty"), std::string::npos);

  const PaletteLoad shipped = LoadPalette(VMB_DATA_DIR, palette);
  EXPECT_EQ(MessageOf(shipped.status), "");
  // The standard's default palette: red first, pure green at 24, white at 56.
  EXPECT_EQ(palette.PreviewPalette[0], MakeRgb(255, 0, 0));
  EXPECT_EQ(palette.PreviewPalette[24], MakeRgb(0, 255, 0));
  EXPECT_EQ(palette.PreviewPalette[56], MakeRgb(255, 255, 255));
}

// A pipe in pangolin.dat's place must not hold up the start waiting for a writer.
TEST(LoadPalette, WhatIsNotARegularFileIsToldAndDrawsInBlack) {
  test::TempDir dir;
  const std::filesystem::path path = dir / "pangolin.dat";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  Palette palette;
  // A colour set beforehand shows that a failed load clears the palette and does not keep the old
  // one.
  palette.PreviewPalette[0] = MakeRgb(1, 2, 3);
  const PaletteLoad load = LoadPalette(dir.path(), palette);
  EXPECT_EQ(MessageOf(load.status), "File open error. Cannot open " + path.string() +
                                        ": it is a named pipe (FIFO), not a regular file\n"
                                        "Every colour is drawn in black.");
  EXPECT_EQ(palette.PreviewPalette[0], 0u);
}

TEST(PointColor, BlanksToBlackAndLooksUpOtherwise) {
  Palette palette;
  palette.PreviewPalette[3] = MakeRgb(1, 2, 3);
  EXPECT_EQ(PointColor(palette, 3, 0x00), MakeRgb(1, 2, 3));
  EXPECT_EQ(PointColor(palette, 3, 0x80), MakeRgb(1, 2, 3));
  // Bit 6 of the status wins over the entry, which does hold a colour; 0x80 above leaves it
  // visible.
  EXPECT_EQ(PointColor(palette, 3, 0x40), 0u);
  EXPECT_EQ(PointColor(palette, 200, 0x00), 0u);  // beyond the 64 loaded entries
}

}  // namespace
}  // namespace vmb
