/*
 * Draws frames onto a RecordingCanvas, which keeps the lines it is given, and compares them with
 * the lines expected. DrawSection is tested for the rule by which points become lines; the
 * thumbnail, timeline and first-frame functions are tested for the scale, the section they pick
 * and what they report. Files and byte sequences come from IldaBuilder, and positions in them
 * count from 1.
 */
#include <gtest/gtest.h>

#include "ilda/FirstFrame.h"
#include "ilda/FrameDrawing.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using test::IldaBuilder;
using test::RecordingCanvas;
using Line = RecordingCanvas::LineCall;

// Entry i becomes 1000 + i, so the colour of a recorded line tells which index it was looked up
// with.
Palette TestPalette() {
  Palette p;
  for (int i = 0; i < 64; ++i) p.PreviewPalette[i] = Rgb(1000 + i);
  return p;
}

// Points are given as x, y, status and colour index; expected lines as start, end and colour.
struct DrawCase {
  const char* name;
  std::vector<test::TestPoint> points;
  std::vector<Line> expected;  // on the preview scale
};

TEST(DrawSection, FollowsTheDrawingRule) {
  // In the status, 0x40 blanks a point and 0x80 marks the last one; 0xC0 is both. The pen follows
  // blanked points too: in the fourth case it goes to the lower left corner (0, 256) unseen, and
  // the lit point then draws from there to (255, 1).
  const Rgb c1 = 1001, c2 = 1002;
  // x = 0 gives column 127 / row 129 on the preview scale; 32767 gives 255 / 1.
  const std::vector<DrawCase> cases = {
      {"first line is a dot at the first point", {{0, 0, 0, 1}}, {{127, 129, 127, 129, c1}}},
      {"two lit points: one dot and one line in the second colour",
       {{0, 0, 0, 1}, {32767, 32767, 0, 2}},
       {{127, 129, 127, 129, c1}, {127, 129, 255, 1, c2}}},
      {"second point blanked draws nothing visible",
       {{0, 0, 0, 1}, {32767, 32767, 0x40, 2}},
       {{127, 129, 127, 129, c1}}},
      {"a blanked point moves the pen",
       {{0, 0, 0x40, 1}, {-32768, -32768, 0x40, 1}, {32767, 32767, 0, 2}},
       {{0, 256, 255, 1, c2}}},
      {"the last-point bit does not blank", {{0, 0, 0x80, 1}}, {{127, 129, 127, 129, c1}}},
      {"only the first point lit",
       {{0, 0, 0, 1}, {100, 100, 0xC0, 1}, {200, 200, 0x40, 1}},
       {{127, 129, 127, 129, c1}}},
  };
  // Format 0 records are 8 bytes long with a Z, format 1 records 6 without. The drawing must come
  // out the same.
  for (std::uint8_t format : {0, 1}) {
    for (const DrawCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", format " << int(format));
      IldaReader reader(IldaBuilder().Frame(format, c.points).Bytes());
      RecordingCanvas canvas;
      const DrawnSection drawn =
          DrawSection(reader, 1, canvas, FrameScale::Preview256, TestPalette());
      // Blanked points count as well.
      EXPECT_EQ(drawn.points, int(c.points.size()));
      EXPECT_EQ(drawn.formatCode, format);
      EXPECT_EQ(canvas.lines, c.expected);
    }
  }
}

TEST(DrawThumbnail, UsesTheSixtyFourScaleAndReportsTheFormat) {
  test::TempDir dir;
  RecordingCanvas canvas;
  // One lit point at the upper left corner gives a dot at column 0, row 1.
  const std::string lit = IldaBuilder().Frame(1, {{-32768, 32767, 0, 0}}).WriteTo(dir / "a.ild");
  const DrawnSection drawn = DrawThumbnail(lit, canvas, TestPalette());
  EXPECT_EQ(drawn.formatCode, 1);
  EXPECT_EQ(canvas.lines, (std::vector<Line>{{0, 1, 0, 1, 1000}}));

  // A colour table of two entries, 3 bytes each. It has no points to draw, but its format is still
  // reported.
  const std::string table =
      IldaBuilder().Header(2, 2).Raw(std::vector<std::uint8_t>(6)).WriteTo(dir / "t.ild");
  RecordingCanvas nothing;
  EXPECT_EQ(DrawThumbnail(table, nothing, TestPalette()).formatCode, 2);
  EXPECT_TRUE(nothing.lines.empty());
}

TEST(DrawTimelineFrame, DrawsTheSectionAtTheGivenPosition) {
  test::TempDir dir;
  const std::string path = IldaBuilder()
                               .Frame(0, {{0, 0, 0, 1}})
                               .Frame(0, {{32767, 32767, 0, 2}})
                               .WriteTo(dir / "t.ild");
  RecordingCanvas canvas;
  // The second frame starts after one header of 32 bytes and one record of 8, at 41. Colour 1002
  // proves that it was drawn and not the first, which would give 1001.
  DrawTimelineFrame(path, 1 + 32 + 8, canvas, TestPalette());
  EXPECT_EQ(canvas.lines, (std::vector<Line>{{63, 1, 63, 1, 1002}}));
  RecordingCanvas missing;
  // A file that does not exist leaves the canvas empty.
  DrawTimelineFrame((dir / "gone.ild").string(), 1, missing, TestPalette());
  EXPECT_TRUE(missing.lines.empty());
}

TEST(ShowFirstFrame, FillsBothLabelsAndReportsABadFile) {
  test::TempDir dir;
  IldaBuilder file;
  // Only the first frame has 300 points, so the label cannot come from another one.
  for (int i = 0; i < 25; ++i) file.FrameOf(0, i == 0 ? 300 : 2);
  test::RecordingPreview view;
  std::int32_t frameCount = 0;
  EXPECT_TRUE(ShowFirstFrame(file.End().WriteTo(dir / "a.ild"), view, TestPalette(), frameCount));
  EXPECT_EQ(view.frames, "Frame 1/ 25");
  EXPECT_EQ(view.points, "Points 300");
  EXPECT_EQ(frameCount, 25);

  const std::string bad = IldaBuilder().FrameOf(0, 4, 1).Total(3).WriteTo(dir / "b.ild");
  // The bytes are read before the call that writes them back, so the same file can be source and
  // target.
  test::WriteAllBytes(dir / "b.ild", [&] {
    auto bytes = test::ReadAllBytes(bad);
    bytes[0] = 'X';
    return bytes;
  }());
  // The same view is used again: both labels are replaced although the call fails, and the count
  // drops to 0.
  const Status shown = ShowFirstFrame(bad, view, TestPalette(), frameCount);
  EXPECT_EQ(view.frames, "Frame 1/ 0");
  EXPECT_EQ(view.points, "Points 4");  // the drawing routine does not check the signature
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.message(), "File open error. Bad ILDA identificator:XLDA");
}

}  // namespace
}  // namespace vmb
