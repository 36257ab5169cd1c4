/*
 * Builds small ILDA files in a temporary directory, indexes, marks, times and draws them, and
 * compares the outcome with hand-computed offsets, texts and durations. Dialog cases go through
 * RunSeek, which fills a Seek with the index, the recorded control calls and the message shown for
 * a refusal; Duration then recomputes the time from that same index, so it has to come after
 * RunSeek. The IndexFile and MarkRange cases take the path without a dialog, where a refusal stays
 * in the returned status. Frame numbers and header offsets count from 1, so slot 0 of FrameOffsets
 * is a filler and a byte index is the offset minus 1.
 */
#include "show/FrameIndex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "ilda/IldaRecords.h"
#include "support/Durations.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb::test {
namespace {

// Records what the walk and the marker buttons do to the dialog's frame controls.
class RecordingFrameView : public FrameIndexView {
 public:
  void DesableMarkers() override { disabled = true; }
  void SetFrameMax(std::int32_t max) override { frameMax = max; }
  void SetFramePosition(std::int32_t frame) override { position = frame; }
  void SetSelection(std::int32_t start, std::int32_t length) override {
    selectionStart = start;
    selectionLength = length;
  }
  void SetMarkInText(const std::string& text) override { markInText = text; }
  void SetMarkOutText(const std::string& text) override { markOutText = text; }

  // These starting values are ones no real call gives, so a test can tell a control that was left
  // alone from one that was set.
  bool disabled = false;
  std::optional<std::int32_t> frameMax, position;
  std::int32_t selectionStart = -1, selectionLength = -1;
  std::string markInText = "unset", markOutText = "unset";
};

// Frames whose point counts are given, alternating formats 0 and 1 unless `format` is set.
IldaBuilder FramesOf(const std::vector<int>& counts, int format = -1) {
  IldaBuilder builder;
  // Without a set format, counts {5, 7, 0} get formats 0, 1, 0. Records of 8 and 6 bytes then mix
  // in one file, and an index that assumed one fixed size would go wrong.
  for (std::size_t i = 0; i < counts.size(); ++i)
    builder.FrameOf(std::uint8_t(format >= 0 ? format : int(i % 2)), counts[i]);
  // The end section closes the file but is not counted as a frame: twelve counts still give a
  // frame count of 12.
  return builder.End();
}

// One opening of the dialog. The messages add up over the calls made on the same Seek, so their
// number covers RunSeek and every later Duration.
struct Seek {
  FrameIndex index;
  RecordingFrameView view;
  RecordingMessages messages;
  // No file gives -1, so it shows that a refusal came before the count was stored.
  std::int32_t frameCount = -1;
  bool ok = false;
};

// Indexes as the dialog does, which tells a refusal through its message boxes.
void RunSeek(Seek& s, const std::string& file, int speed, int repeat, bool edit = false) {
  // Speed and repeat are narrowed to one byte, so callers stay within 0 to 255. The frame count is
  // an output that may be written even when the file is refused.
  const Status indexed = SeekFramesProperty(
      s.index, {file, std::uint8_t(speed), std::uint8_t(repeat), edit}, s.frameCount, s.view);
  s.ok = indexed.ok();
  if (!indexed) s.messages.Tell(indexed.failure());
}

// Recomputes the marked range's time as the dialog does; gives what the dialog shows.
float Duration(Seek& s, const std::string& file, int speed, int repeat) {
  const Result<float> duration =
      GetFileDuration(s.index, file, std::uint8_t(speed), std::uint8_t(repeat));
  if (!duration) s.messages.Tell(duration.failure());
  // The returned time and the stored one must agree, and a failure must leave 0 in the index, not
  // the time of an earlier computation.
  EXPECT_EQ(duration.ok() ? *duration : 0.0f, s.index.MarkedDuration);
  return s.index.MarkedDuration;
}

// An addition leaves `edit` false, so Mark Out goes to the last frame. The 87 points at speed 9,
// which means 9000 points a second, last about 0.00967 seconds.
TEST(FrameIndexWalk, AnAdditionMarksEveryFrameAndSumsTheirPoints) {
  TempDir dir;
  const std::vector<int> counts = {5, 7, 0, 12, 3, 9, 30, 1, 2, 4, 6, 8};
  const std::string file = FramesOf(counts).WriteTo(dir / "twelve.ild");
  Seek s;
  s.index.MarkIn = 1;
  RunSeek(s, file, 9, 1);
  ASSERT_TRUE(s.ok);
  EXPECT_TRUE(s.messages.shown.empty());
  EXPECT_EQ(s.frameCount, 12);
  EXPECT_FALSE(s.view.disabled);
  EXPECT_EQ(s.view.frameMax, 12);
  EXPECT_FALSE(s.view.position.has_value());  // only an edit puts the slider at 1
  EXPECT_EQ(s.view.markInText, "1");
  EXPECT_EQ(s.view.markOutText, "12");
  EXPECT_EQ(s.view.selectionStart, 1);
  // The length is the distance between the marks, 12 - 1 = 11, not the number of marked frames,
  // which is 12.
  EXPECT_EQ(s.view.selectionLength, 11);
  EXPECT_EQ(s.index.MarkIn, 1);
  EXPECT_EQ(s.index.MarkOut, 12);
  EXPECT_EQ(s.index.Frames(), 12);
  // Exact equality holds only while the index adds up its floats the way the reference does; the
  // check after it compares with plain arithmetic and so needs a tolerance.
  EXPECT_EQ(s.index.MarkedDuration, ReferenceDuration(counts, 1, 12, 9, 1));
  EXPECT_NEAR(s.index.MarkedDuration, 87.0 / 9000, 1e-7);
}

// Each offset is the one before plus a 32-byte header plus the points, at 8 bytes each in format 0
// and 6 in format 1: 1 + 32 + 3 * 8 = 57, then 57 + 32 + 2 * 6 = 101. The frame without points
// adds its header alone, giving 133.
TEST(FrameIndexWalk, OffsetsFollowEachSectionsOwnRecordSize) {
  TempDir dir;
  const std::string file =
      IldaBuilder().FrameOf(0, 3).FrameOf(1, 2).FrameOf(1, 0).FrameOf(0, 1).End().WriteTo(
          dir / "mixed.ild");
  Seek s;
  RunSeek(s, file, 10, 1);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.index.FrameOffsets, (std::vector<std::int32_t>{0, 1, 57, 101, 133}));
  // The filler slot and a frame number past the last one (5 of 4) both give 0, which cannot be
  // mistaken for a frame because real offsets start at 1.
  EXPECT_EQ(s.index.OffsetOf(0), 0);
  EXPECT_EQ(s.index.OffsetOf(5), 0);
}

TEST(FrameIndexWalk, ASingleFrameDisablesTheMarkersAndKeepsTheSliderRange) {
  TempDir dir;
  const std::string file = FramesOf({250}).WriteTo(dir / "one.ild");
  Seek s;
  s.index.MarkIn = 1;
  s.index.MarkOut = 7;  // left from an earlier opening
  RunSeek(s, file, 5, 4);
  ASSERT_TRUE(s.ok);
  EXPECT_TRUE(s.view.disabled);
  EXPECT_FALSE(s.view.frameMax.has_value());
  EXPECT_EQ(s.view.markInText, "1");
  EXPECT_EQ(s.view.markOutText, "1");
  EXPECT_EQ(s.index.MarkIn, 1);
  EXPECT_EQ(s.index.MarkOut, 1);
  // 250 points at 5000 a second take 0.05 seconds, and four repeats make that 0.2.
  EXPECT_FLOAT_EQ(s.index.MarkedDuration, 250.0f / 5000 * 4);
  // An entry carries frame numbers as well as offsets. Both are 1 here because the first header
  // stands at the very start of the file.
  const ShowItemValues v = EntryValues(s.index, 5, 4, file);
  EXPECT_EQ(v.firstFrame, 1);
  EXPECT_EQ(v.lastFrame, 1);
  EXPECT_EQ(v.firstFrameOffset, 1);
  EXPECT_EQ(v.lastFrameOffset, 1);
}

TEST(FrameIndexWalk, AnEditKeepsTheEntrysMarksAndTimesOnlyThem) {
  TempDir dir;
  const std::vector<int> counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::string file = FramesOf(counts).WriteTo(dir / "ten.ild");
  // Each mark is first brought into 1..10, then Mark Out is raised to Mark In if it lies below:
  // 0..99 becomes 1..10, 12..14 becomes 10..10 and 6..2 becomes 6..6.
  struct Case {
    std::int32_t in, out, expectedIn, expectedOut;
  };
  // Entries from a project file are not checked; marks outside the file are drawn into it.
  for (const Case& c : {Case{3, 7, 3, 7}, Case{5, 5, 5, 5}, Case{0, 99, 1, 10},
                        Case{12, 14, 10, 10}, Case{6, 2, 6, 6}}) {
    SCOPED_TRACE(testing::Message() << c.in << ".." << c.out);
    Seek s;
    s.index.MarkIn = c.in;
    s.index.MarkOut = c.out;
    RunSeek(s, file, 2, 3, true);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.view.frameMax, 10);
    EXPECT_EQ(s.view.position, 1);
    EXPECT_EQ(s.index.MarkIn, c.expectedIn);
    EXPECT_EQ(s.index.MarkOut, c.expectedOut);
    EXPECT_EQ(s.view.markInText, std::to_string(c.expectedIn));
    EXPECT_EQ(s.view.markOutText, std::to_string(c.expectedOut));
    EXPECT_EQ(s.view.selectionStart, c.expectedIn);
    EXPECT_EQ(s.view.selectionLength, c.expectedOut - c.expectedIn);
    // Only marked frames count: marks 3..7 hold 3 + 4 + 5 + 6 + 7 = 25 points, which at 2000 a
    // second and three repeats last 0.0375 seconds.
    EXPECT_EQ(s.index.MarkedDuration, ReferenceDuration(counts, c.expectedIn, c.expectedOut, 2, 3));
  }
}

// Every float addition rounds, so 700 steps of 1/3000 drift away from a sum made in double.
// Changing the index to a wider type, or to dividing one total at the end, can change the last
// bits and fail this test.
TEST(FrameIndexWalk, TheSumIsKeptInSinglePrecision) {
  TempDir dir;
  const std::vector<int> counts(700, 1);
  const std::string file = FramesOf(counts, 1).WriteTo(dir / "many.ild");
  // This sum stays in double and is rounded to float once, at the comparison below.
  double exact = 0;
  for (int n : counts) exact += n / 3000.0;
  const float reference = ReferenceDuration(counts, 1, 700, 3, 7);
  // The two ways of summing differ here, so the test tells them apart.
  ASSERT_NE(reference, float(7 * exact));
  Seek s;
  RunSeek(s, file, 3, 7);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.index.MarkedDuration, reference);
}

// The time depends on the total of points, not on how frames divide them: 30000 points at 30000 a
// second and 100 repeats last 100 seconds in one frame or in two. Frames without points give 0.
TEST(FrameIndexWalk, KnownDurations) {
  TempDir dir;
  struct Case {
    std::vector<int> counts;
    int speed, repeat;
    float expected;
  };
  for (const Case& c : {Case{{300, 450, 250}, 10, 2, 0.2f}, Case{{30000}, 30, 100, 100.0f},
                        Case{{15000, 15000}, 30, 100, 100.0f}, Case{{0, 0}, 1, 1, 0.0f}}) {
    SCOPED_TRACE(c.expected);
    const std::string file = FramesOf(c.counts, 0).WriteTo(dir / "k.ild");
    // A fresh Seek for each case keeps the marks of the file before from carrying over, since all
    // cases share one file name.
    Seek s;
    RunSeek(s, file, c.speed, c.repeat);
    ASSERT_TRUE(s.ok);
    EXPECT_FLOAT_EQ(s.index.MarkedDuration, c.expected);
  }
}

// Speed 0 times the 1000 points as speed 1 would, at 1000 points a second, which gives 1 second
// and not an infinite duration.
TEST(FrameIndexWalk, ASpeedOfZeroDividesNothingByZero) {
  TempDir dir;
  const std::string file = FramesOf({500, 500}).WriteTo(dir / "z.ild");
  Seek s;
  RunSeek(s, file, 0, 1);
  ASSERT_TRUE(s.ok);
  EXPECT_FLOAT_EQ(s.index.MarkedDuration, 1.0f);
}

TEST(FrameIndexRefusal, EachRefusalIsOneMessageWithItsTitleAndIcon) {
  TempDir dir;
  // These edits change a single header before it is written. The refusal text lists the three
  // reserved bytes and then the format code, so setting Reserved[1] shows up as "0 1 0 0" while
  // format 4 shows up as "0 0 0 4".
  const auto reserved5 = [](IldaHeader& h) { h.Reserved[1] = 1; };
  const auto ildb = [](IldaHeader& h) { h.Signature = {'I', 'L', 'D', 'B'}; };
  const auto points40000 = [](IldaHeader& h) { h.PointCount = 40000; };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string text;
    std::string title;
    MessageIcon icon;
    std::int32_t frameCount;  // what FrameCount holds afterwards (-1: untouched)
  };
  // The four signature bytes follow this text. Zero bytes are spelled out, and a file too short to
  // supply all four shows zeros for the rest, as "IL" does below.
  const std::string bad = "File open error. Bad ILDA identificator:";
  // Total sets the count the first header announces, so a row can promise more frames than follow.
  // A first header refused for its signature, its format or too large a count leaves -1; a refusal
  // met later keeps the announced count, and a count of 0 is stored as well.
  const std::vector<Case> cases = {
      {"ILDB", IldaBuilder().Frame(0, {{}, {}}, ildb).End().Bytes(), bad + "ILDB", "Error",
       MessageIcon::Error, -1},
      {"reserved byte 5", IldaBuilder().Frame(0, {{}}, reserved5).End().Bytes(),
       "File open error. Bad Format Code: 0 1 0 0", "Error", MessageIcon::Error, -1},
      {"format 4", IldaBuilder().Header(4, 0).Bytes(), "File open error. Bad Format Code: 0 0 0 4",
       "Error", MessageIcon::Error, -1},
      {"bad fourth header",
       IldaBuilder().FrameOf(0, 2).FrameOf(0, 2).FrameOf(0, 2).Frame(0, {{}}, ildb).End().Bytes(),
       bad + "ILDB", "Error", MessageIcon::Error, 4},
      {"colour table third of five",
       IldaBuilder()
           .FrameOf(0, 2)
           .FrameOf(1, 2)
           .Header(2, 3)
           .Raw({1, 2, 3, 4, 5, 6, 7, 8, 9})
           .FrameOf(0, 1)
           .FrameOf(0, 1)
           .Total(5)
           .End()
           .Bytes(),
       "Color tables found! Sorry, this data is not supported.", kProgramName, MessageIcon::None,
       5},
      {"true colour", IldaBuilder().FrameOf(0, 2).Header(3, 0).Total(2).Bytes(),
       "True Color points found! Sorry, this data is not supported.", kProgramName,
       MessageIcon::None, 2},
      {"ends before its frames", IldaBuilder().FrameOf(0, 2).FrameOf(1, 2).Total(5).Bytes(),
       bad + "\\x00\\x00\\x00\\x00\nThe file ends at byte 92, before frame 3 of the 5 frames "
             "its first header announces.",
       "Error", MessageIcon::Error, 5},
      {"empty",
       {},
       bad + "\\x00\\x00\\x00\\x00\nThe file is empty.",
       "Error",
       MessageIcon::Error,
       -1},
      {"cut in the signature",
       {'I', 'L'},
       bad + "IL\\x00\\x00\nThe file ends at byte 2, inside its first header.",
       "Error",
       MessageIcon::Error,
       -1},
      {"40000 frames", IldaBuilder().FrameOf(0, 1).Total(40000).Bytes(),
       "File open error. The first header announces 40000 frames; at most 32767 frames are "
       "supported.",
       "Error", MessageIcon::Error, -1},
      {"40000 points", IldaBuilder().FrameOf(0, 1).Header(0, 0, points40000).Total(2).Bytes(),
       "File open error. Frame 2 announces 40000 points; at most 32767 points a frame are "
       "supported.",
       "Error", MessageIcon::Error, 2},
      // An unsupported section is refused for its kind, whatever count it announces.
      {"true colour with 40000 points",
       IldaBuilder().FrameOf(0, 1).Header(3, 0, points40000).Total(2).Bytes(),
       "True Color points found! Sorry, this data is not supported.", kProgramName,
       MessageIcon::None, 2},
      {"points cut short",
       [] {
         // Frame 1 takes 32 + 2 * 8 = 48 bytes and frame 2 takes 32 + 3 * 6 = 50, together 98.
         // Dropping 4 leaves 94, which cuts into the last point.
         auto bytes = IldaBuilder().FrameOf(0, 2).FrameOf(1, 3).Bytes();
         bytes.resize(bytes.size() - 4);
         return bytes;
       }(),
       "File open error. The file ends at byte 94, inside the points of frame 2, which run to "
       "byte 98.",
       "Error", MessageIcon::Error, 2},
      {"no frames", IldaBuilder().FrameOf(0, 1).Total(0).Bytes(),
       "The first header announces 0 frames: this file holds nothing to play.", "Error",
       MessageIcon::Error, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAllBytes(dir / "f.ild", c.bytes);
    Seek s;
    RunSeek(s, (dir / "f.ild").string(), 9, 1);
    EXPECT_FALSE(s.ok);
    // This must stop the test on failure, because the lines after it read the first message.
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].text, c.text);
    EXPECT_EQ(s.messages.shown[0].title, c.title);
    EXPECT_EQ(s.messages.shown[0].icon, c.icon);
    EXPECT_EQ(s.messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(s.frameCount, c.frameCount);
  }
}

TEST(FrameIndexRefusal, AMissingFileIsReportedAsAnOpenError) {
  TempDir dir;
  Seek s;
  RunSeek(s, (dir / "gone.ild").string(), 9, 1);
  EXPECT_FALSE(s.ok);
  ASSERT_EQ(s.messages.shown.size(), 1u);
  EXPECT_NE(s.messages.shown[0].text.find("Cannot open"), std::string::npos);
  EXPECT_EQ(s.messages.shown[0].title, "Error");
}

// A refusal does not empty the index. The two sound frames take 48 bytes each, giving offsets 1
// and 49, and the refused third header is recorded too, at 97. Whether the file is usable
// therefore shows in the status, not in the index having entries.
TEST(FrameIndexRefusal, FramesBeforeABadHeaderStayIndexed) {
  TempDir dir;
  const std::string file =
      IldaBuilder().FrameOf(0, 2).FrameOf(0, 2).Header(3, 0).Total(3).WriteTo(dir / "t.ild");
  Seek s;
  RunSeek(s, file, 9, 1);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.index.Walked, 3);
  EXPECT_EQ(s.index.FrameOffsets, (std::vector<std::int32_t>{0, 1, 49, 97}));
}

// The two buttons settle a conflict differently. Mark In above Mark Out pulls Mark Out along, so
// pressing at 8 on 2..6 gives 8..8; Mark Out below Mark In stops at Mark In, so pressing at 3 on
// 5..9 gives 5..5.
TEST(FrameIndexMarks, MarkButtonsKeepInBeforeOut) {
  TempDir dir;
  const std::vector<int> counts = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  const std::string file = FramesOf(counts).WriteTo(dir / "m.ild");
  struct Case {
    const char* name;
    std::int32_t in, out;  // the marks before the press
    bool markIn;           // which button
    std::int32_t position;
    std::int32_t expectedIn, expectedOut;
  };
  for (const Case& c :
       {Case{"out below in", 5, 9, false, 3, 5, 5}, Case{"in above out", 2, 6, true, 8, 8, 8},
        Case{"in below out", 4, 6, true, 2, 2, 6}, Case{"out above in", 4, 6, false, 10, 4, 10}}) {
    SCOPED_TRACE(c.name);
    Seek s;
    RunSeek(s, file, 1, 3);
    ASSERT_TRUE(s.ok);
    // The marks are set after indexing because an addition moves Mark Out to the last frame.
    s.index.MarkIn = c.in;
    s.index.MarkOut = c.out;
    if (c.markIn)
      PressMarkIn(s.index, c.position, s.view);
    else
      PressMarkOut(s.index, c.position, s.view);
    EXPECT_EQ(s.index.MarkIn, c.expectedIn);
    EXPECT_EQ(s.index.MarkOut, c.expectedOut);
    EXPECT_EQ(s.view.selectionStart, c.expectedIn);
    EXPECT_EQ(s.view.selectionLength, c.expectedOut - c.expectedIn);
    EXPECT_EQ(s.view.markInText, std::to_string(c.expectedIn));
    EXPECT_EQ(s.view.markOutText, std::to_string(c.expectedOut));
    // The time is recomputed for the new marks: 2..6 covers 20 + 30 + 40 + 50 + 60 = 200 points,
    // which at 1000 a second and three repeats last 0.6 seconds.
    const float d = Duration(s, file, 1, 3);
    EXPECT_EQ(d, ReferenceDuration(counts, c.expectedIn, c.expectedOut, 1, 3));
    EXPECT_EQ(s.index.MarkedDuration, d);
    const ShowItemValues v = EntryValues(s.index, 1, 3, file);
    EXPECT_EQ(v.firstFrameOffset, s.index.FrameOffsets[std::size_t(c.expectedIn)]);
    EXPECT_EQ(v.lastFrameOffset, s.index.FrameOffsets[std::size_t(c.expectedOut)]);
  }
}

TEST(FrameIndexMarks, ARecomputationMeetingAnUnsupportedSectionGivesZero) {
  TempDir dir;
  const std::string file = FramesOf({10, 20, 30}, 0).WriteTo(dir / "c.ild");
  Seek s;
  RunSeek(s, file, 1, 1);
  ASSERT_TRUE(s.ok);
  // The file changes on disk after it was indexed: frame 2 becomes a colour table whose
  // count lies beyond the supported point counts.
  std::vector<std::uint8_t> bytes = ReadAllBytes(file);
  // Offsets count from 1, so the header's byte index is one less: frame 1 takes 32 + 10 * 8 = 112
  // bytes, which puts frame 2 at offset 113 and index 112.
  const auto header2 = std::size_t(s.index.FrameOffsets[2] - 1);
  // Byte 7 of a header is its format code, and bytes 24 and 25 are its count, high byte first. The
  // expected message shows that the kind of section is judged before its count.
  bytes[header2 + 7] = 2;
  bytes[header2 + 24] = 0x9C;  // 40000
  bytes[header2 + 25] = 0x40;
  WriteAllBytes(file, bytes);
  // The 0.06 seconds found by the first indexing must not survive the failed recomputation.
  EXPECT_EQ(Duration(s, file, 1, 1), 0.0f);
  EXPECT_EQ(s.index.MarkedDuration, 0.0f);
  ASSERT_EQ(s.messages.shown.size(), 1u);
  EXPECT_EQ(s.messages.shown[0].text, "Color tables found! Sorry, this data is not supported.");
  // Marks outside the index read nothing.
  s.index.MarkOut = 9;
  // Mark Out 9 lies past the three indexed frames. The result is 0 without a failure, so no second
  // message appears.
  EXPECT_EQ(Duration(s, file, 1, 1), 0.0f);
  EXPECT_EQ(s.messages.shown.size(), 1u);
}

TEST(FrameIndexShow, DrawsTheIndexedFrameAndShowsItsPointCount) {
  TempDir dir;
  // Frame 2 has three points; the second is blanked.
  const std::string file =
      IldaBuilder()
          .FrameOf(0, 4)
          .Frame(1, {{-32768, 32767, 0, 1}, {0, 0, kBlankingBit, 1}, {32767, -32768, 0, 1}})
          .End()
          .WriteTo(dir / "p.ild");
  Seek s;
  RunSeek(s, file, 9, 1);
  ASSERT_TRUE(s.ok);
  Palette palette;
  // The points of frame 2 carry colour 1, so the lines must come out in this entry's colour.
  palette.PreviewPalette[1] = MakeRgb(1, 2, 3);
  RecordingPreview preview;
  ShowFrameProperty(s.index, 2, file, preview, MakeRgb(9, 9, 9), palette);
  EXPECT_EQ(preview.canvas.clears, 1);
  EXPECT_EQ(preview.canvas.background, MakeRgb(9, 9, 9));
  EXPECT_EQ(preview.points, "Points: 3");
  // The expected places start from the byte pairs the file holds, high byte first: -32768 is 80 00
  // and 32767 is 7F FF.
  const ScreenPoint first = ScreenPosition(CoordFromBytes(0x80, 0x00), CoordFromBytes(0x7F, 0xFF),
                                           FrameScale::Preview256);
  const ScreenPoint middle =
      ScreenPosition(CoordFromBytes(0, 0), CoordFromBytes(0, 0), FrameScale::Preview256);
  const ScreenPoint last = ScreenPosition(CoordFromBytes(0x7F, 0xFF), CoordFromBytes(0x80, 0x00),
                                          FrameScale::Preview256);
  const Rgb c = MakeRgb(1, 2, 3);
  // The first point only sets the start; the blanked one moves the pen without a line.
  EXPECT_EQ(preview.canvas.lines,
            (std::vector<RecordingCanvas::LineCall>{{first.x, first.y, first.x, first.y, c},
                                                    {middle.x, middle.y, last.x, last.y, c}}));

  // Frame 3 of a two-frame file still clears the canvas, so no earlier picture stays, but it draws
  // nothing and leaves the point count text alone.
  RecordingPreview outside;
  ShowFrameProperty(s.index, 3, file, outside, 0, palette);
  EXPECT_EQ(outside.canvas.clears, 1);
  EXPECT_TRUE(outside.canvas.lines.empty());
  EXPECT_EQ(outside.points, "unset");
}

TEST(FrameIndexTool, IndexesAndMarksLikeTheDialog) {
  TempDir dir;
  const std::vector<int> counts = {100, 200, 300, 400};
  const std::string file = FramesOf(counts).WriteTo(dir / "t.ild");
  IndexedFile f = IndexFile(file, 4, 2);
  ASSERT_TRUE(f.status) << f.status.message();
  EXPECT_EQ(f.frameCount, 4);
  EXPECT_EQ(f.index.MarkOut, 4);
  EXPECT_EQ(f.index.MarkedDuration, ReferenceDuration(counts, 1, 4, 4, 2));
  // Marks outside 1..4 are turned down and the old ones stay, whereas marks in the wrong order are
  // accepted and adjusted further down.
  EXPECT_FALSE(MarkRange(f, 0, 2));
  EXPECT_FALSE(MarkRange(f, 2, 5));
  EXPECT_EQ(f.index.MarkIn, 1);
  ASSERT_TRUE(MarkRange(f, 3, 2));  // Mark Out below Mark In stays at Mark In
  EXPECT_EQ(f.index.MarkIn, 3);
  EXPECT_EQ(f.index.MarkOut, 3);
  const ShowItemValues v = f.Values();
  EXPECT_EQ(v.firstFrame, 3);
  EXPECT_EQ(v.lastFrame, 3);
  // Frame 3 starts at 1 + (32 + 100 * 8) + (32 + 200 * 6) = 2065.
  EXPECT_EQ(v.firstFrameOffset, f.index.FrameOffsets[3]);
  // The 300 points of frame 3 at 4000 a second, played twice, last 0.15 seconds.
  EXPECT_EQ(v.duration, ReferenceDuration(counts, 3, 3, 4, 2));
  EXPECT_EQ(v.speed, 4);
  EXPECT_EQ(v.repeat, 2);

  const IndexedFile refused = IndexFile((dir / "none.ild").string(), 9, 1);
  EXPECT_NE(MessageOf(refused.status), "");
}

TEST(FrameIndexTool, MarkingAFileChangedSinceItWasIndexedRefusesIt) {
  TempDir dir;
  const std::string file = FramesOf({10, 20, 30}, 0).WriteTo(dir / "c.ild");
  IndexedFile f = IndexFile(file, 9, 1);
  ASSERT_TRUE(f.status) << f.status.message();
  std::vector<std::uint8_t> bytes = ReadAllBytes(file);
  bytes[std::size_t(f.index.FrameOffsets[2] - 1) + 7] = 2;  // frame 2 becomes a colour table
  WriteAllBytes(file, bytes);
  // The return value only says that the marks were taken. The refusal met while reading the file
  // again lands in the status, so a caller has to look at both.
  EXPECT_TRUE(MarkRange(f, 1, 3));
  EXPECT_EQ(MessageOf(f.status), "Color tables found! Sorry, this data is not supported.");
  EXPECT_FALSE(MarkRange(f, 1, 1));  // a refused file takes no marks
}

TEST(FrameIndexCorpus, RealFilesAreIndexedOrRefusedWithAReason) {
  int accepted = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VMB_REAL_DATA_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".ild" && ext != ".ILD") continue;
    SCOPED_TRACE(entry.path().string());
    const IndexedFile f = IndexFile(entry.path().string(), 9, 1);
    if (!f.status) {
      EXPECT_NE(f.status.message(), "");
      continue;
    }
    ++accepted;
    EXPECT_EQ(f.index.Frames(), f.frameCount);
    EXPECT_EQ(f.index.FrameOffsets[1], 1);
    const auto size = std::int64_t(std::filesystem::file_size(entry.path()));
    // Each section takes at least its own header, so offsets must rise strictly. The loop starts
    // at 2 because slot 0 holds no frame to compare with.
    for (std::int32_t i = 2; i <= f.frameCount; ++i)
      ASSERT_GT(f.index.FrameOffsets[std::size_t(i)], f.index.FrameOffsets[std::size_t(i - 1)]);
    // A header at offset n covers bytes n to n + 31, so its last byte may be the last byte of the
    // file but not beyond it.
    EXPECT_LE(f.index.FrameOffsets.back() + kHeaderSize - 1, size);
    EXPECT_GT(f.index.MarkedDuration, 0.0f);
  }
  // Of the ten files in tests/data/real, the seven of formats 0 and 1 with clean headers play.
  EXPECT_EQ(accepted, 7);
  const std::string real = VMB_REAL_DATA_DIR;
  const IndexedFile horse = IndexFile(real + "/volst/examples/square-interactive/horse.ild", 9, 1);
  EXPECT_TRUE(horse.status);
  EXPECT_EQ(horse.frameCount, 464);
  const IndexedFile truecolour = IndexFile(real + "/dim13/testdata/255.ild", 9, 1);
  EXPECT_EQ(MessageOf(truecolour.status), "File open error. Bad Format Code: 0 0 0 5");
  // Its headers announce 56 frames where 57 follow: the format refuses it before the count.
  const IndexedFile miscounted = IndexFile(real + "/volst/packages/ilda-writer/test.ild", 9, 1);
  EXPECT_EQ(MessageOf(miscounted.status), "File open error. Bad Format Code: 0 0 0 5");
  const IndexedFile reserved = IndexFile(real + "/trih3lix/tests/data/ILDATEST.ILD", 9, 1);
  EXPECT_EQ(MessageOf(reserved.status), "File open error. Bad Format Code: 139 32 0 0");
  // 2D points and no end section: the one frame of 1049 points ends where the file does.
  const IndexedFile title = IndexFile(real + "/openlase/examples/lase_demo/lase_title.ild", 9, 1);
  ASSERT_TRUE(title.status) << title.status.message();
  EXPECT_EQ(title.frameCount, 1);
  EXPECT_FLOAT_EQ(title.index.MarkedDuration, 1049.0f / 9000.0f);
}

}  // namespace
}  // namespace vmb::test
