/*
 * Converts ILDA files with true colours or colour tables into files that use only palette indices,
 * and compares the result byte for byte with what IldaBuilder would write. ConvertToIndexed takes
 * source, target, palette and an optional progress callback, and returns a summary or a failure;
 * on failure the target must stay as it was. Most tests use a palette whose colours can be
 * computed from their index, so an exact match can be told from a nearest one. The colour
 * matching, the naming of the new file and the check whether a file needs converting are tested on
 * their own.
 */
#include "ilda/IldaConvert.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ilda/TrueColour.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

namespace fs = std::filesystem;
using test::IldaBuilder;
using test::ReadAllBytes;
using test::TempDir;
using test::TestPoint;
using Bytes = std::vector<std::uint8_t>;

// A 4 x 4 x 4 cube of colours: index = red level + 4 * green level + 16 * blue level, each
// level 0, 85, 170 or 255. Index 0 is black, 3 pure red, 12 pure green, 48 pure blue.
Palette CubePalette() {
  Palette p;
  // Two bits of the index for each channel: 39 is 2, 1, 3 from the top, which gives blue 170,
  // green 85 and red 255.
  for (int i = 0; i < 64; ++i) {
    p.PaletteRed[i] = std::uint8_t((i & 3) * 85);
    p.PaletteGreen[i] = std::uint8_t(((i >> 2) & 3) * 85);
    p.PaletteBlue[i] = std::uint8_t(((i >> 4) & 3) * 85);
  }
  return p;
}

// The way back from a colour to its index, for the levels 0, 85, 170 and 255 only; other values
// would be rounded down by the division.
int CubeIndex(int red, int green, int blue) {
  return red / 85 + 4 * (green / 85) + 16 * (blue / 85);
}

// A true-colour point of the cube colour `index`.
TestPoint CubePoint(std::int16_t x, std::int16_t y, std::int16_t z, std::uint8_t status,
                    int index) {
  // TestPoint takes status and colour index before z. The index stays 0, since a true-colour point
  // has its colour in the three channels.
  TestPoint p{x, y, status, 0, z};
  p.red = std::uint8_t((index & 3) * 85);
  p.green = std::uint8_t(((index >> 2) & 3) * 85);
  p.blue = std::uint8_t(((index >> 4) & 3) * 85);
  return p;
}

// The same point as an indexed one.
TestPoint Indexed(TestPoint p, int index) {
  p.color = std::uint8_t(index);
  p.red = p.green = p.blue = 0;
  return p;
}

// Keeps source, target and palette for one test. A test may change `palette` before it calls
// Convert, which is how the case without black is set up.
class ConvertTest : public testing::Test {
 protected:
  // Writes the source to in.ild on each call, so a second conversion in the same test replaces the
  // first one's input, and its output goes to the same `out`.
  Result<ConversionSummary> Convert(const IldaBuilder& source) {
    return ConvertToIndexed(source.WriteTo(dir / "in.ild"), out.string(), palette);
  }

  TempDir dir;
  fs::path out = dir / "out.ild";
  Palette palette = CubePalette();
};

TEST_F(ConvertTest, TrueColourBecomesIndexedWithPositionsAndStatusKept) {
  struct Case {
    const char* name;
    std::uint8_t from, to;
  };
  // The converted frame keeps its dimensions: format 4 becomes 0, both with Z, and 5 becomes 1,
  // both without.
  for (const Case& c : {Case{"3D", 4, 0}, Case{"2D", 5, 1}}) {
    SCOPED_TRACE(c.name);
    const std::vector<TestPoint> points = {CubePoint(-32768, 32767, 1234, 0x40, 5),
                                           CubePoint(100, -200, -300, 0x00, 3),
                                           CubePoint(7, 8, 9, 0x00, 63)};
    std::vector<TestPoint> expected;
    // The indices are those the three points were made from: 5, 3 and 63.
    for (std::size_t i = 0; i < points.size(); ++i)
      expected.push_back(Indexed(points[i], i == 0 ? 5 : i == 1 ? 3 : 63));
    // Header fields that have nothing to do with colour and must come through unchanged.
    const auto named = [](IldaHeader& h) {
      h.FrameName = {'s', 'p', 'i', 'r', 'a', 'l', ' ', '1'};
      h.CompanyName = {'m', 'a', 'k', 'e', 'r', ' ', ' ', ' '};
      h.ScannerHead = 3;
      h.Future = 4;
    };
    const Result<ConversionSummary> done =
        Convert(IldaBuilder().Frame(c.from, points, named).Frame(c.from, points));
    ASSERT_TRUE(done) << done.message();
    // The source has no end section, yet the output gets one, in the format of the converted
    // frames.
    EXPECT_EQ(
        ReadAllBytes(out),
        IldaBuilder().Frame(c.to, expected, named).Frame(c.to, expected).Header(c.to, 0).Bytes());
    EXPECT_EQ(done->frames, 2);
    EXPECT_EQ(done->points, 6);
    // The colours are exactly in the palette, so no lit point was moved at all.
    EXPECT_EQ(done->largestDistance, 0);
  }
}

TEST_F(ConvertTest, TrueColourRecordsAreBlueGreenRedAfterTheStatus) {
  // One format-5 point written by hand: X 0x0102, Y 0x0304, status 0x80, then B, G, R.
  const auto file = [](std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return IldaBuilder().Header(5, 1).Raw({0x01, 0x02, 0x03, 0x04, 0x80, blue, green, red}).Bytes();
  };
  struct Case {
    std::uint8_t blue, green, red;
    int index;
  };
  // The last case uses all three channels at different levels, so a swapped order would show: red
  // 255 gives 3, green 85 gives 4 and blue 170 gives 32, together 39.
  for (const Case& c : {Case{0, 0, 255, 3}, Case{255, 0, 0, 48}, Case{0, 255, 0, 12},
                        Case{170, 85, 255, 3 + 4 + 32}}) {
    SCOPED_TRACE(c.index);
    test::WriteAllBytes(dir / "in.ild", file(c.blue, c.green, c.red));
    ASSERT_TRUE(ConvertToIndexed((dir / "in.ild").string(), out.string(), palette));
    const Bytes written = ReadAllBytes(out);
    // Header, one indexed record of 6 bytes, and the end section that is added.
    ASSERT_EQ(written.size(), 32u + 6u + 32u);
    // Coordinates and status are taken over as they are; the index takes the place of the three
    // colour bytes.
    EXPECT_EQ(Bytes(written.begin() + 32, written.begin() + 38),
              (Bytes{0x01, 0x02, 0x03, 0x04, 0x80, std::uint8_t(c.index)}));
  }
}

TEST_F(ConvertTest, ColourTableRemapsTheIndexedFramesAfterIt) {
  // The file's own table: its index 0 is green, 1 pure blue, 2 white.
  const std::vector<std::array<std::uint8_t, 3>> own = {{0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const std::vector<std::array<std::uint8_t, 3>> second = {{255, 0, 0}};
  // Indices 0, 1 and 2 lie within the first table; 9 lies past the end of both tables.
  const std::vector<TestPoint> points = {
      {1, 2, 0, 0, 3}, {4, 5, 0, 1}, {6, 7, 0x40, 2}, {8, 9, 0, 9}};
  // The same points with other indices, for the frames expected after a table.
  const auto with = [&](std::vector<int> indices) {
    std::vector<TestPoint> p = points;
    for (std::size_t i = 0; i < p.size(); ++i) p[i].color = std::uint8_t(indices[i]);
    return p;
  };
  // Seven sections with points or colours go in and four frames come out, as the tables are used
  // up by the conversion. The second table replaces the first instead of adding to it: it has one
  // entry, so index 0 becomes pure red, 3, while 1 and 2 are back to their own numbers and no
  // longer blue and white.
  ASSERT_TRUE(Convert(IldaBuilder()
                          .Frame(1, points)
                          .ColourTable(own)
                          .Frame(0, points)
                          .Frame(1, points)
                          .ColourTable(second)
                          .Frame(1, points)
                          .End()));
  // Before any table the indices stay; an index past the table's end keeps its own.
  EXPECT_EQ(ReadAllBytes(out),
            IldaBuilder()
                .Frame(1, points)
                .Frame(0, with({CubeIndex(0, 255, 0), CubeIndex(0, 0, 255), 63, 9}))
                .Frame(1, with({CubeIndex(0, 255, 0), CubeIndex(0, 0, 255), 63, 9}))
                .Frame(1, with({CubeIndex(255, 0, 0), 1, 2, 9}))
                .Header(1, 0)
                .Bytes());
}

TEST_F(ConvertTest, MixedFramesAreNumberedAsOneSequence) {
  const Result<ConversionSummary> done = Convert(IldaBuilder()
                                                     .Frame(5, {CubePoint(1, 1, 0, 0, 1)})
                                                     .ColourTable({{1, 2, 3}})
                                                     .FrameOf(0, 3)
                                                     .Frame(4, {CubePoint(1, 1, 0, 0, 2)})
                                                     .Total(99));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->frames, 3);
  EXPECT_EQ(done->colourTables, 1);
  const Bytes written = ReadAllBytes(out);
  // Start of each output header: after a record of 6 bytes, three of 8 and one of 8, that is 0,
  // 38, 94 and 134. The colour table takes no room.
  const std::vector<std::size_t> headers = {0, 32 + 6, 32 + 6 + 32 + 3 * 8,
                                            32 + 6 + 32 + 3 * 8 + 32 + 8};
  // Formats may change from frame to frame; the end section takes that of the last frame, 0.
  const std::vector<std::uint8_t> formats = {1, 0, 0, 0};
  ASSERT_EQ(written.size(), headers.back() + 32);
  for (std::size_t i = 0; i < headers.size(); ++i) {
    SCOPED_TRACE(i);
    const IldaHeader h = DecodeHeader(std::span<const std::uint8_t, 32>(&written[headers[i]], 32));
    EXPECT_EQ(h.FormatCode, formats[i]);
    // The numbers run on over the dropped table, and the end section gets the next one, 3.
    EXPECT_EQ(h.FrameNumber, i);
    // The count is that of the frames written, not the 99 set in the source.
    EXPECT_EQ(h.TotalFrames, 3);
    EXPECT_EQ(h.PointCount, i == 3 ? 0 : i == 1 ? 3 : 1);
  }
}

// A section without points ends the input, whatever follows it. In the last case a whole frame
// comes after the empty one and is not converted.
TEST_F(ConvertTest, EndsAtAnEmptySectionOrAtTheEndOfTheData) {
  struct Case {
    const char* name;
    IldaBuilder source, expected;
  };
  const std::vector<TestPoint> pts = {CubePoint(5, 6, 7, 0, 12)};
  const std::vector<TestPoint> converted = {Indexed(pts[0], 12)};
  const std::vector<Case> cases = {
      {"only an end section", IldaBuilder().End(), IldaBuilder().End()},
      {"no end section", IldaBuilder().Frame(5, pts),
       IldaBuilder().Frame(1, converted).Header(1, 0)},
      {"an empty frame ends the file", IldaBuilder().Frame(4, pts).Header(4, 0).Frame(4, pts).End(),
       IldaBuilder().Frame(0, converted).Total(1).End()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Convert(c.source));
    EXPECT_EQ(ReadAllBytes(out), c.expected.Bytes());
  }
}

TEST_F(ConvertTest, DarkPointsStayDark) {
  // Blue 10 is still nearest to black, while blue 100 is nearest to the palette's 85 at index 16.
  TestPoint faint = CubePoint(3, 3, 0, 0, 0), dim = CubePoint(4, 4, 0, 0, 0);
  faint.blue = 10;
  dim.blue = 100;
  const std::vector<TestPoint> points = {CubePoint(1, 1, 0, 0, 0), faint, dim,
                                         CubePoint(2, 2, 0, 0, 3)};
  // With black in the palette black and near-black points take it and stay lit.
  ASSERT_TRUE(Convert(IldaBuilder().Frame(5, points)));
  EXPECT_EQ(ReadAllBytes(out), IldaBuilder()
                                   .Frame(1, {Indexed(points[0], 0), Indexed(faint, 0),
                                              Indexed(dim, 16), Indexed(points[3], 3)})
                                   .Header(1, 0)
                                   .Bytes());
  // Without it a point nearer black than any palette colour is blanked rather than drawn in
  // the nearest colour; a dim blue still takes the palette's darkest blue.
  palette.PaletteRed[0] = palette.PaletteGreen[0] = palette.PaletteBlue[0] = 255;
  const Result<ConversionSummary> done = Convert(IldaBuilder().Frame(5, points));
  ASSERT_TRUE(done);
  // The black point and the faint one; the dim one is not among them.
  EXPECT_EQ(done->darkPointsBlanked, 2);
  const Bytes written = ReadAllBytes(out);
  // Records are 6 bytes long from offset 32, with the status at 4 and the index at 5. The two dark
  // points get the blanking bit 0x40.
  EXPECT_EQ(written[32 + 4], 0x40);
  EXPECT_EQ(written[32 + 6 + 4], 0x40);
  EXPECT_EQ(written[32 + 12 + 4], 0x00);
  EXPECT_EQ(written[32 + 12 + 5], 16);
  // The red point is last and carries only the last-point bit, so it stays lit.
  EXPECT_EQ(written[32 + 18 + 4], 0x80);
  // The dim point alone sets this value, 100 against 85 in blue. Points that were blanked do not
  // count, and red matches exactly.
  EXPECT_NEAR(done->largestDistance, Cie76Distance(LabFromRgb(0, 0, 100), LabFromRgb(0, 0, 85)),
              1e-4);
}

TEST_F(ConvertTest, ReportsTheLargestDifferenceOfALitPoint) {
  TestPoint near = CubePoint(1, 1, 0, 0, 3);
  near.green = 20;  // red with a little green: still nearest to pure red
  TestPoint far = CubePoint(2, 2, 0, 0x40, 3);
  far.green = 40;  // further, but blanked
  const Result<ConversionSummary> done = Convert(IldaBuilder().Frame(5, {near, far}));
  ASSERT_TRUE(done);
  EXPECT_EQ(ReadAllBytes(out)[32 + 5], 3);
  // The blanked point is further from its palette colour, but nobody would see that, so the
  // distance comes from the first point.
  EXPECT_NEAR(done->largestDistance, Cie76Distance(LabFromRgb(255, 20, 0), LabFromRgb(255, 0, 0)),
              1e-4);
}

TEST_F(ConvertTest, RefusesFilesThatCannotBeReadWholeAndWritesNothing) {
  // The first section is 32 + 8 bytes long, so the second starts at byte 41, counted from 1; with
  // its record of 10 bytes the file ends at byte 82.
  const Bytes whole = IldaBuilder()
                          .Frame(5, {CubePoint(1, 1, 0, 0, 1)})
                          .Frame(4, {CubePoint(1, 1, 0, 0, 1)})
                          .Bytes();
  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  // The messages name section and position. For a format that is not known they show the three
  // reserved bytes before the code, so a 2 in the second of them reads as 0 2 0 6.
  const std::vector<Case> cases = {
      {"empty", {}, "The file is empty"},
      {"cut in a header", Bytes(whole.begin(), whole.begin() + 32 + 8 + 20),
       "inside a header (section 2, at byte 41)"},
      {"cut in the points", Bytes(whole.begin(), whole.end() - 3),
       "inside the records (section 2, at byte 41), which run to byte 82"},
      {"format 3", IldaBuilder().FrameOf(0, 2).Header(3, 1).Raw(Bytes(8)).Bytes(),
       "Bad Format Code: 0 0 0 3 (section 2, at byte 49)"},
      {"format 6", IldaBuilder().Header(6, 1).Raw(Bytes(8)).Bytes(),
       "Bad Format Code: 0 0 0 6 (section 1, at byte 1)"},
      {"format 6 with reserved bytes",
       IldaBuilder().Header(6, 1, [](IldaHeader& h) { h.Reserved[1] = 2; }).Raw(Bytes(8)).Bytes(),
       "Bad Format Code: 0 2 0 6 (section 1, at byte 1)"},
      {"signature", IldaBuilder().FrameOf(1, 1).FrameOf(1, 1, 2).Bytes(), ""},
  };
  // Taken by value, as the signature case is still changed in the loop.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    if (c.message.empty()) {
      // Two frames of 38 bytes each: offset 41 is the fourth letter of the second signature, which
      // becomes a small one.
      c.bytes[38 + 3] = 'a';
      c.message = "Bad ILDA identificator:ILDa (section 2, at byte 39)";
    }
    // Stands for a file that is already there. It must survive the refusal with its bytes
    // unchanged.
    test::WriteAllBytes(out, {9, 9, 9});
    test::WriteAllBytes(dir / "in.ild", c.bytes);
    const Result<ConversionSummary> done =
        ConvertToIndexed((dir / "in.ild").string(), out.string(), palette);
    ASSERT_FALSE(done);
    EXPECT_NE(done.message().find(c.message), std::string::npos) << done.message();
    EXPECT_EQ(ReadAllBytes(out), (Bytes{9, 9, 9}));
    // Only in.ild and out.ild may be left, so no half-written file stays behind under another
    // name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }
}

TEST_F(ConvertTest, ProgressRunsToTheEndAndCanStopTheConversion) {
  const std::string in = IldaBuilder().FrameOf(0, 10).FrameOf(1, 20).End().WriteTo(dir / "in.ild");
  const auto size = std::int64_t(fs::file_size(in));
  std::vector<std::int64_t> told;
  ASSERT_TRUE(
      ConvertToIndexed(in, out.string(), palette, [&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, size);
        told.push_back(done);
        return true;
      }));
  // Told at the start, after the first frame at 112, and at the end with the full size. The end
  // section's own start, 264, is not among the values.
  EXPECT_EQ(told, (std::vector<std::int64_t>{0, 32 + 80, size}));

  const fs::path stopped = dir / "stopped.ild";
  // The callback agrees at 0 and refuses at the next call, after the first frame. Stopping counts
  // as a Notice, and the target is not created.
  const Result<ConversionSummary> done = ConvertToIndexed(
      in, stopped.string(), palette, [](std::int64_t read, std::int64_t) { return read == 0; });
  ASSERT_FALSE(done);
  EXPECT_EQ(done.failure().kind, Failure::Kind::Notice);
  EXPECT_FALSE(fs::exists(stopped));
}

// Reserved bytes that are not 0 make the program refuse a file; the conversion writes every
// header with them cleared and keeps everything else.
TEST_F(ConvertTest, HeadersWithReservedBytesAreWrittenClean) {
  // The bytes are set in both frame headers, and the expected file has them cleared there and in
  // the end section.
  const auto reserved = [](IldaHeader& h) { h.Reserved = {139, 32, 0}; };
  const std::vector<TestPoint> points = {{1, 2, 0, 7, 0}, {-3, 4, 0x40, 9, 0}};
  const Result<ConversionSummary> done =
      Convert(IldaBuilder().Frame(1, points, reserved).Frame(1, points, reserved).End());
  ASSERT_TRUE(done) << done.message();
  EXPECT_EQ(done->frames, 2);
  // The end section is the last frame's header without points.
  EXPECT_EQ(ReadAllBytes(out),
            IldaBuilder().Frame(1, points).Frame(1, points).Header(1, 0).Bytes());
}

// Another program cuts the source short while it is converted: what lay past its new end reads
// as zeros, which must not become points of the new file.
TEST_F(ConvertTest, ASourceCutShortDuringTheConversionIsRefusedAndNothingIsWritten) {
  IldaBuilder source;
  for (int f = 0; f < 3; ++f) source.Frame(5, std::vector<TestPoint>(10, CubePoint(1, 1, 0, 0, 3)));
  const std::string in = source.End().WriteTo(dir / "in.ild");
  // One frame of ten true-colour points without Z: 112 bytes.
  constexpr std::int64_t kSection = 32 + 10 * 8;
  struct Case {
    const char* name;
    std::int64_t cutAt;  // the file's new length, cut before the third section is converted
  };
  // In the second case the three frames are complete and only the end section is gone. That is
  // refused too, although a file that never had an end section converts.
  for (const Case& c : {Case{"inside the third frame's points", 2 * kSection + 32 + 5 * 8},
                        Case{"before the end section", 3 * kSection}}) {
    SCOPED_TRACE(c.name);
    // The pass before left the file shortened, so it is written anew.
    source.WriteTo(in);
    test::WriteAllBytes(out, {9, 9, 9});
    const Result<ConversionSummary> done =
        ConvertToIndexed(in, out.string(), palette, [&](std::int64_t read, std::int64_t) {
          // 2 * 112 = 224 is reported when two sections are done, so the cut falls before the
          // third is converted.
          if (read == 2 * kSection) fs::resize_file(in, std::uintmax_t(c.cutAt));
          return true;
        });
    ASSERT_FALSE(done);
    // The message gives both lengths: for the first case 296 bytes now and 368 at the opening.
    EXPECT_EQ(done.message(), "File read error. The file was cut short while it was read: it has " +
                                  std::to_string(c.cutAt) + " bytes now, " +
                                  std::to_string(3 * kSection + 32) + " when it was opened. " +
                                  out.string() + " was not written.");
    EXPECT_EQ(ReadAllBytes(out), (Bytes{9, 9, 9}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }
}

TEST(ColourMatching, LabValuesOfKnownColours) {
  // Reference values of sRGB colours in CIE L*a*b* (D65).
  struct Case {
    std::uint8_t r, g, b;
    // Named bb because b is already the blue channel.
    double L, a, bb;
  };
  for (const Case& c : {Case{255, 255, 255, 100.0, 0.0, 0.0}, Case{0, 0, 0, 0.0, 0.0, 0.0},
                        Case{255, 0, 0, 53.24, 80.09, 67.20}, Case{0, 255, 0, 87.73, -86.18, 83.18},
                        Case{0, 0, 255, 32.30, 79.19, -107.86}}) {
    SCOPED_TRACE(testing::Message() << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b));
    const LabColour lab = LabFromRgb(c.r, c.g, c.b);
    // The reference values have two decimals, hence the tolerance.
    EXPECT_NEAR(lab.L, c.L, 0.02);
    EXPECT_NEAR(lab.a, c.a, 0.02);
    EXPECT_NEAR(lab.b, c.bb, 0.02);
  }
  // With equal L the distance is the root of 3 * 3 + 4 * 4.
  EXPECT_NEAR(Cie76Distance({50, 3, 4}, {50, 0, 0}), 5.0, 1e-12);
}

TEST(ColourMatching, PerceptualNotByRgbDistance) {
  // Two colours: black at index 5 and a strong blue at all other indices. A mid grey is
  // nearer the blue in RGB (distance 245 against 277), but reads as nearer black, which
  // L*a*b* says.
  Palette p;
  for (int i = 0; i < 64; ++i) p.PaletteBlue[i] = 255;
  p.PaletteBlue[5] = 0;
  ColourMatcher matcher(p);
  // Grey has a and b near 0, while this blue has about 79 and -108, which alone puts it more than
  // 130 away. Black differs from the grey only in L, which is at most 100.
  EXPECT_EQ(matcher.Nearest(160, 160, 160).index, 5);
  // Among equal colours the lowest index is taken.
  EXPECT_EQ(matcher.Nearest(0, 0, 200).index, 0);
}

TEST(ColourMatching, CachedAnswersAreTheFreshOnes) {
  // Thousands of colours through one matcher, whose cache slots are shared and replaced,
  // against a new matcher for each colour.
  const Palette palette = CubePalette();
  ColourMatcher kept(palette);
  // The second pass raises green by one, so it asks for colours close to those already in the
  // cache, and a slot that answered for a neighbour would be found out.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 2000; ++i) {
      const auto r = std::uint8_t(i * 37), g = std::uint8_t(i * 11 + pass),
                 b = std::uint8_t(i / 23);
      const ColourMatcher::Match cached = kept.Nearest(r, g, b);
      const ColourMatcher::Match fresh = ColourMatcher(palette).Nearest(r, g, b);
      // Compared for equality, without tolerance: a cached answer has to be the very value that
      // was computed, not one near it.
      ASSERT_EQ(cached.index, fresh.index) << i;
      ASSERT_EQ(cached.distance, fresh.distance) << i;
    }
}

TEST(ConvertNames, IndexedNameBesideTheFile) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // An .ild ending is replaced in either case of letters, and the new one is in small letters. A
  // dot in a folder's name is no ending, and a name that is nothing but the ending leaves an empty
  // stem.
  for (const Case& c :
       {Case{"/a/b/show.ild", "/a/b/show-indexed.ild"}, Case{"/a/SHOW.ILD", "/a/SHOW-indexed.ild"},
        Case{"x.ild", "x-indexed.ild"}, Case{"/a/b.c/noext", "/a/b.c/noext-indexed.ild"},
        Case{"/a/.ild", "/a/-indexed.ild"}}) {
    EXPECT_EQ(IndexedFileName(c.path), c.expected);
  }
}

TEST(ConvertNames, FilesThatNeedAConversion) {
  TempDir dir;
  struct Case {
    const char* name;
    IldaBuilder file;
    bool needs;
  };
  // Sections count up to the end section, and beyond the first one: a true-colour frame, a colour
  // table, or reserved bytes in an indexed frame call for a conversion. Format 3 does not, with or
  // without reserved bytes, since the conversion refuses it.
  const std::vector<Case> cases = {
      {"indexed only", IldaBuilder().FrameOf(0, 3).FrameOf(1, 2).End(), false},
      {"true colour 2D", IldaBuilder().Frame(5, {CubePoint(1, 1, 0, 0, 1)}), true},
      {"true colour 3D after indexed",
       IldaBuilder().FrameOf(0, 3).Frame(4, {CubePoint(1, 1, 0, 0, 1)}), true},
      {"colour table later", IldaBuilder().FrameOf(0, 3).ColourTable({{1, 2, 3}}).FrameOf(0, 3),
       true},
      {"after the end section", IldaBuilder().FrameOf(0, 3).End().ColourTable({{1, 2, 3}}), false},
      {"format 3 only", IldaBuilder().Header(3, 1).Raw(Bytes(8)), false},
      {"indexed with reserved bytes",
       IldaBuilder().FrameOf(0, 3).Frame(0, {{1, 1, 0, 1, 0}},
                                         [](IldaHeader& h) { h.Reserved[0] = 139; }),
       true},
      {"format 3 with reserved bytes",
       IldaBuilder().Header(3, 1, [](IldaHeader& h) { h.Reserved[0] = 1; }).Raw(Bytes(8)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NeedsConversion(c.file.WriteTo(dir / "f.ild")), c.needs);
  }
  // A file that cannot be opened gives false, not an error.
  EXPECT_FALSE(NeedsConversion((dir / "missing.ild").string()));
}

}  // namespace
}  // namespace vmb
