/*
 * Exports shows made of small generated ILDA files and compares the result byte for byte with a
 * file built independently from the same frames. The fixture writes two sources, adds entries with
 * computed byte offsets, and runs the export with a recording progress view and a scripted event
 * pump. Pump callbacks act in the middle of an export, for instance by clearing the show or
 * closing the window. Failure tests also list the folder, so that a partial or leftover file is
 * noticed as well as a wrong message.
 */
#include "show/ShowExport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/Fakes.h"
#include "support/FileSizeLimit.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using test::IldaBuilder;
using test::ReadAllBytes;
using test::ScriptedEventPump;
using test::TempDir;
using test::WriteAllBytes;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Keeps opening, percentages and closing in one list, so their order relative to each other can be
// checked, and a pump callback can see what was shown last.
class RecordingProgress : public ExportProgressView {
 public:
  void Open() override { events.push_back("open"); }
  void SetProgress(int percent) override { events.push_back(std::to_string(percent)); }
  void Close() override { events.push_back("close"); }
  std::vector<std::string> events;
};

// A source frame with its own points, so that every copied frame can be told apart.
struct SourceFrame {
  std::uint8_t format;
  std::vector<test::TestPoint> points;
};

// Point i starts with seed * 1000 + i and -seed * 100 - i, so seed 4 gives 4000, 4001 and so on.
// Seeds above 32 would no longer fit the 16-bit coordinates. Every second point has 0x40 set in
// its status, to show that this byte is copied too.
SourceFrame Frame(std::uint8_t format, int count, int seed) {
  SourceFrame f{format, {}};
  for (int i = 0; i < count; ++i)
    f.points.push_back({std::int16_t(seed * 1000 + i), std::int16_t(-seed * 100 - i),
                        std::uint8_t(i % 2 ? 0x40 : 0), std::uint8_t(seed + i),
                        std::int16_t(seed)});
  return f;
}

// Writes a source file, closed by an end section as real files are.
std::string WriteSource(const fs::path& path, const std::vector<SourceFrame>& frames) {
  IldaBuilder b;
  for (const SourceFrame& f : frames)
    b.Frame(f.format, f.points, [](IldaHeader& h) {
      // These values differ from plain defaults so that a lost header field shows up. Expected
      // repeats them, and the two places must stay equal.
      h.FrameName = {'s', 'r', 'c', 'n', 'a', 'm', 'e', '!'};
      h.ScannerHead = 7;
      h.Future = 9;
    });
  return b.End().WriteTo(path);
}

// The 1-based header position of frame `frame` (1-based) of a source file.
std::int32_t Offset(const std::vector<SourceFrame>& frames, int frame) {
  // Each earlier frame takes a 32-byte header plus 8 bytes per point in format 0 or 6 in format 1.
  // For the frames of `a` this gives 1, 1 + 32 + 40 = 73, 73 + 32 + 24 = 129 and, after the frame
  // without points, 161.
  std::int32_t p = 1;
  for (int i = 0; i + 1 < frame; ++i)
    p += 32 + std::int32_t(frames[std::size_t(i)].points.size()) *
                  (frames[std::size_t(i)].format == 0 ? 8 : 6);
  return p;
}

// The expected export: the given source frames in order, numbered from `first` with total
// `total`, every other header field as in the source.
Bytes Expected(const std::vector<const SourceFrame*>& frames, std::uint16_t total,
               std::uint16_t first = 1) {
  IldaBuilder b;
  // Starts one below because the loop counts up before each frame. With `first` 0 it wraps to
  // 65535 and the first increment brings it back to 0.
  std::uint16_t k = first - 1;
  for (const SourceFrame* f : frames) {
    ++k;
    b.Frame(f->format, f->points, [k, total](IldaHeader& h) {
      h.FrameName = {'s', 'r', 'c', 'n', 'a', 'm', 'e', '!'};
      h.ScannerHead = 7;
      h.Future = 9;
      h.FrameNumber = k;
      h.TotalFrames = total;
    });
  }
  // No end section is added here; the program form has none, and the test of the standard form
  // appends its own.
  return b.Bytes();
}

class ShowExportTest : public testing::Test {
 protected:
  void SetUp() override {
    // Between them the sources hold a frame without points and both point sizes, and their seeds 1
    // to 7 are all different, so a swapped frame cannot pass unnoticed.
    a = {Frame(0, 5, 1), Frame(0, 3, 2), Frame(0, 0, 3), Frame(0, 7, 4)};
    b = {Frame(1, 4, 5), Frame(0, 2, 6), Frame(1, 6, 7)};
    pathA = WriteSource(dir / "a.ild", a);
    pathB = WriteSource(dir / "b.ild", b);
  }

  void Add(const std::string& path, const std::vector<SourceFrame>& frames, int first, int last,
           int repeat) {
    // Offsets come from the frame list in memory, not from the file, so an entry can also name a
    // file that is missing or has since been rewritten.
    AddShowItem(show, {9, std::uint8_t(repeat), first, last, Offset(frames, first),
                       Offset(frames, last), 0.5f, path});
  }

  ExportResult Export(ExportForm form = ExportForm::Program) {
    return ExportShow(show, out.string(), view, pump, windowClosed, form);
  }

  std::vector<fs::path> Entries() const {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  // `dir` must stay above `out`: members are initialised in order of declaration, and `out` is
  // built from it.
  TempDir dir;
  std::vector<SourceFrame> a, b;
  std::string pathA, pathB;
  fs::path out = dir / "show.ild";
  ShowState show;
  bool windowClosed = false;
  RecordingProgress view;
  ScriptedEventPump pump;
};

TEST_F(ShowExportTest, ThreeFramesAreRenumberedWithoutAClosingSection) {
  Add(pathA, a, 1, 3, 1);
  const ExportResult r = Export();
  ASSERT_TRUE(r.ok()) << test::MessageOf(r.status);
  const Bytes expected = Expected({&a[0], &a[1], &a[2]}, 3);
  EXPECT_EQ(ReadAllBytes(out), expected);
  // The third frame has no points and adds only its header, which makes 96 + 40 + 24 = 160 bytes.
  EXPECT_EQ(expected.size(), std::size_t(3 * 32 + 5 * 8 + 3 * 8));
  EXPECT_EQ(r.frames, 3);
  EXPECT_EQ(r.bytes, std::int64_t(expected.size()));
}

TEST_F(ShowExportTest, TheStandardFormNumbersFromZeroAndClosesWithAnEndSection) {
  Add(pathA, a, 1, 2, 2);
  Add(pathB, b, 3, 3, 1);
  const ExportResult r = Export(ExportForm::Standard);
  ASSERT_TRUE(r.ok()) << test::MessageOf(r.status);
  Bytes expected = Expected({&a[0], &a[0], &a[1], &a[1], &b[2]}, 5, 0);
  // The last frame's header without its points, numbered one past it.
  const Bytes end = Expected({&b[2]}, 5, 5);
  expected.insert(expected.end(), end.begin(), end.begin() + 32);
  expected[expected.size() - 32 + 24] = 0;
  expected[expected.size() - 32 + 25] = 0;
  EXPECT_EQ(ReadAllBytes(out), expected);
  EXPECT_EQ(r.frames, 5);
  EXPECT_EQ(r.bytes, std::int64_t(expected.size()));
}

TEST_F(ShowExportTest, RepeatsStandInARowAndItemsContinueTheNumbering) {
  Add(pathA, a, 2, 4, 2);  // includes a 0-point frame, copied as a header alone
  Add(pathB, b, 1, 3, 1);  // 2D and 3D sections mixed
  Add(pathA, a, 1, 1, 3);
  const ExportResult r = Export();
  ASSERT_TRUE(r.ok()) << test::MessageOf(r.status);
  EXPECT_EQ(ReadAllBytes(out), Expected({&a[1], &a[1], &a[2], &a[2], &a[3], &a[3], &b[0], &b[1],
                                         &b[2], &a[0], &a[0], &a[0]},
                                        12));
  EXPECT_EQ(r.frames, 12);
}

TEST_F(ShowExportTest, ATotalOf300IsWrittenHighByteFirstInEveryHeader) {
  Add(pathA, a, 1, 3, 100);
  ASSERT_TRUE(Export().ok());
  const Bytes bytes = ReadAllBytes(out);
  std::size_t p = 0;
  for (int k = 1; k <= 300; ++k) {
    // Keeps the header reads inside the buffer: p + 32 may equal the size but not pass it.
    ASSERT_LT(p + 32, bytes.size() + 1);
    EXPECT_EQ(bytes[p + 26], k >> 8);
    // 300 is 0x012C, so the total reads 0x01, 0x2C, and frame 256 is the first whose number needs
    // the high byte.
    EXPECT_EQ(bytes[p + 27], k & 0xFF);
    EXPECT_EQ(bytes[p + 28], 0x01);
    EXPECT_EQ(bytes[p + 29], 0x2C);
    // Steps over the header and its points. Eight bytes a point is right only because the frames
    // of `a` are all format 0.
    p += 32 + std::size_t(bytes[p + 24] * 256 + bytes[p + 25]) * 8;
  }
  EXPECT_EQ(p, bytes.size());
}

TEST_F(ShowExportTest, AnItemRepeatedZeroTimesContributesNothing) {
  Add(pathA, a, 1, 4, 0);
  Add(pathB, b, 2, 2, 1);
  const ExportResult r = Export();
  ASSERT_TRUE(r.ok()) << test::MessageOf(r.status);
  EXPECT_EQ(ReadAllBytes(out), Expected({&b[1]}, 1));
  EXPECT_EQ(ExportFrameTotal(show), 1);
}

TEST_F(ShowExportTest, ALongerExistingFileIsReplacedWhole) {
  // The new file needs just 32 + 40 = 72 bytes, so any old bytes left behind it would fail the
  // comparison.
  WriteAllBytes(out, Bytes(100000, 0xAB));
  Add(pathA, a, 1, 1, 1);
  ASSERT_TRUE(Export().ok());
  EXPECT_EQ(ReadAllBytes(out), Expected({&a[0]}, 1));
  EXPECT_EQ(Entries(), (std::vector<fs::path>{"a.ild", "b.ild", "show.ild"}));
}

TEST_F(ShowExportTest, ProgressFollowsTheItemsWithTwoEventRunsEach) {
  for (int i = 0; i < 3; ++i) Add(pathA, a, 1, 1, 1);
  std::vector<std::string> seenAtPump;
  // One event run follows the opening and two go with each of the three items, 1 + 2 * 3 = 7.
  // Percentages are cut, not rounded: 2 of 3 is 66.
  for (int call = 1; call <= 7; ++call)
    pump.At(call, [&] { seenAtPump.push_back(view.events.back()); });
  ASSERT_TRUE(Export().ok());
  EXPECT_EQ(view.events, (std::vector<std::string>{"open", "33", "66", "100", "close"}));
  EXPECT_EQ(pump.calls, 7);
  EXPECT_EQ(seenAtPump, (std::vector<std::string>{"open", "33", "33", "66", "66", "100", "100"}));
}

TEST_F(ShowExportTest, TheShowAsItWasAtTheStartIsExported) {
  Add(pathA, a, 1, 1, 1);
  Add(pathB, b, 1, 1, 1);
  // The main window stays usable while the export runs: File, New and a new entry.
  pump.At(2, [&] {
    // At the second event run the export is still at its first item. Reading the live show from
    // then on would copy five frames of a[3] instead of b[0].
    ClearShow(show);
    Add(pathA, a, 4, 4, 5);
  });
  ASSERT_TRUE(Export().ok());
  EXPECT_EQ(ReadAllBytes(out), Expected({&a[0], &b[0]}, 2));
}

TEST_F(ShowExportTest, ClosingTheMainWindowEndsTheExportWithoutAFile) {
  for (int i = 0; i < 3; ++i) Add(pathA, a, 1, 4, 1);
  // The third run belongs to the first of three items. No further run may follow, and the view
  // must still be closed. Being abandoned is not an error, so the status stays good.
  pump.At(3, [&] { windowClosed = true; });
  const ExportResult r = Export();
  EXPECT_TRUE(r.abandoned);
  EXPECT_TRUE(r.status);
  EXPECT_EQ(pump.calls, 3);
  EXPECT_EQ(view.events.back(), "close");
  EXPECT_EQ(Entries(), (std::vector<fs::path>{"a.ild", "b.ild"}));
}

TEST_F(ShowExportTest, FailuresAreReportedAndLeaveTheOldFileAlone) {
  // A copy of a.ild that is changed after its entry was made.
  const std::string changed = (dir / "changed.ild").string();
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"missing file",
       [&] {
         Add(pathA, a, 1, 1, 1);
         Add((dir / "gone.ild").string(), a, 1, 1, 1);
       },
       "The show was not exported. Show item 2 (" + (dir / "gone.ild").string() +
           "): File open error. Cannot open "},
      {"file rewritten with other frames",
       [&] {
         Add(changed, a, 3, 4, 1);
         // One frame of one point and the end section make 72 bytes, so position 129 lies past the
         // end of the new file.
         WriteSource(changed, {Frame(0, 1, 1)});
       },
       "The show was not exported. Show item 1 (" + changed +
           "): the file has changed since the entry was made: frame 3 at byte position 129 is "
           "no frame of format 0 or 1."},
      {"a colour table where a frame was",
       [&] {
         Add(changed, a, 1, 2, 1);
         // The first frame again takes 72 bytes, so the table's header stands exactly at 73. It is
         // a readable header, and only its format 2 tells that it is no frame.
         IldaBuilder().FrameOf(0, 5).Header(2, 4).End().WriteTo(changed);
       },
       "frame 2 at byte position 73 is no frame of format 0 or 1."},
      {"file cut short inside a frame",
       [&] {
         Add(changed, a, 1, 4, 1);
         Bytes bytes = ReadAllBytes(pathA);
         // Leaves 247 bytes, one short of the last point of frame 4, whose header is still whole.
         bytes.resize(std::size_t(Offset(a, 4) - 1 + 32 + 7 * 8 - 1));
         WriteAllBytes(changed, bytes);
       },
       "frame 4 at byte position 161 runs past the end of the file."},
      {"entry with a position of 0",
       [&] {
         Add(pathA, a, 1, 1, 1);
         // Positions count from 1, so 0 lies before the file.
         show.ShowItems[1].FirstFrameOffset = 0;
       },
       "frame 1 at byte position 0 is no frame of format 0 or 1."},
      {"more than 65535 frames",
       [&] {
         Add(pathA, a, 1, 4, 1);
         // 65535 frames alone would just fit; the second entry adds the one too many. The source
         // has only four frames, so the total must be refused before any of them is looked for.
         show.ShowItems[1].LastFrame = 65535;
         show.ShowItems[1].FrameRepeat = 1;
         Add(pathA, a, 1, 1, 1);
       },
       "The show was not exported. The show has 65536 frames; an ILDA file holds at most "
       "65535."},
      {"huge frame counts do not overflow",
       [&] {
         for (int i = 0; i < 3; ++i) {
           Add(pathA, a, 1, 1, 255);
           // Each entry spans 2^32 frames, repeated 255 times, and three of them make
           // 3285649981440, far beyond 32 bits. The lowest value is written as a difference
           // because 2147483648 is no int.
           show.ShowItems[std::size_t(i + 1)].FirstFrame = -2147483647 - 1;
           show.ShowItems[std::size_t(i + 1)].LastFrame = 2147483647;
         }
       },
       "The show has 3285649981440 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearShow(show);
    view.events.clear();
    // The copy and the old output are renewed for each case before its setup runs, since a setup
    // may rewrite the copy.
    WriteAllBytes(changed, ReadAllBytes(pathA));
    WriteAllBytes(out, Bytes{'o', 'l', 'd'});
    c.setUp();
    const ExportResult r = Export();
    EXPECT_NE(test::MessageOf(r.status).find(c.expected), std::string::npos)
        << test::MessageOf(r.status);
    EXPECT_EQ(ReadAllBytes(out), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(Entries(), (std::vector<fs::path>{"a.ild", "b.ild", "changed.ild", "show.ild"}));
    EXPECT_EQ(view.events.back(), "close");
  }
}

TEST_F(ShowExportTest, AFullDiskIsReportedAndLeavesNoFile) {
  // 40 entries of 100 repeats at 248 bytes a round come to 992000 bytes, well over the limit of
  // 65536, so writing fails partway.
  for (int i = 0; i < 40; ++i) Add(pathA, a, 1, 4, 100);
  ExportResult r;
  {
    // The limit ends with this block, before the checks.
    test::FileSizeLimit limit(64 * 1024);
    r = Export();
  }
  ASSERT_FALSE(r.status);
  // rfind from position 0 matches only at the start, so the system's own reason after the colon
  // may vary.
  EXPECT_EQ(
      r.status.message().rfind(
          "The show was not exported. File write error. Cannot write " + out.string() + ": ", 0),
      0u)
      << r.status.message();
  EXPECT_EQ(Entries(), (std::vector<fs::path>{"a.ild", "b.ild"}));
}

TEST_F(ShowExportTest, AFileThatCannotBeCreatedIsReported) {
  Add(pathA, a, 1, 1, 1);
  // The folder "none" does not exist, so creating the file fails before any frame is written.
  out = dir / "none" / "show.ild";
  const ExportResult r = Export();
  ASSERT_FALSE(r.status);
  EXPECT_EQ(r.status.message().rfind(
                "The show was not exported. File write error. Cannot create " + out.string(), 0),
            0u)
      << r.status.message();
}

}  // namespace
}  // namespace vmb
