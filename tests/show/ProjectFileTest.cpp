/*
 * Checks how a show is written to a project file and read back: the exact bytes, the round trip,
 * and what stays of the old show or file when either direction fails. Small helpers build shows
 * whose entries differ by number, and the tests push them through saving, encoding, decoding and
 * opening. Expected files are put together byte by byte, apart from the encoder under test.
 * Opening runs in two steps, decoding the bytes and then applying the result to a show, so a
 * refused file leaves the show as it was.
 */
#include "show/ProjectFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>

#include "support/Fakes.h"
#include "support/FileSizeLimit.h"
#include "support/IldaBuilder.h"
#include "support/ProjectBytes.h"

namespace vmb {
namespace {

using test::MessageOf;
using test::ProjectBytes;
using test::ReadAllBytes;
using test::TempDir;
using test::WriteAllBytes;
using Bytes = std::vector<std::uint8_t>;

// Derives the numeric fields from n, so a swapped or misplaced field shows up in a comparison. For
// n = 2 they are 2, 3, 2, 6, 2001, -14000 and 0.2f. The negative offset makes sure the sign
// survives, and a tenth has no exact binary form, so the duration exercises the full mantissa.
ShowItemValues Values(int n, const std::string& file) {
  return {std::uint8_t(n), std::uint8_t(n + 1), n,   n * 3, 1 + n * 1000,
          -(n * 7000),     0.1f * float(n),     file};
}

// Entry i gets Values(i), so its FirstFrame equals its slot number; later tests use that to tell
// which entry a slot holds.
ShowState ShowOf(int count) {
  ShowState show;
  for (int i = 1; i <= count; ++i)
    AddShowItem(show, Values(i, "/shows/file" + std::to_string(i) + ".ild"));
  return show;
}

// Compares the count and the entries in use, nothing else: timeline fields, the Changed flag and
// slots above the count need checks of their own. A differing count ends this helper before any
// slot is read, but the calling test carries on.
void ExpectSameShow(const ShowState& a, const ShowState& b) {
  ASSERT_EQ(a.ShowCount, b.ShowCount);
  // Slots are numbered from 1.
  for (int i = 1; i <= a.ShowCount; ++i) {
    SCOPED_TRACE(i);
    const ShowItem& x = a.ShowItems[std::size_t(i)];
    const ShowItem& y = b.ShowItems[std::size_t(i)];
    EXPECT_EQ(x.Speed, y.Speed);
    EXPECT_EQ(x.FrameRepeat, y.FrameRepeat);
    EXPECT_EQ(x.FirstFrame, y.FirstFrame);
    EXPECT_EQ(x.LastFrame, y.LastFrame);
    EXPECT_EQ(x.FirstFrameOffset, y.FirstFrameOffset);
    EXPECT_EQ(x.LastFrameOffset, y.LastFrameOffset);
    // Compared as bits because float equality would fail for a NaN against itself and would accept
    // 0.0 for -0.0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(x.Duration), std::bit_cast<std::uint32_t>(y.Duration));
    EXPECT_EQ(x.FilePath, y.FilePath);
  }
}

TEST(ProjectFileSaveTest, ThreeEntriesGiveTheExactLayout) {
  TempDir dir;
  const ShowState show = ShowOf(3);
  ASSERT_EQ(MessageOf(SaveProjectFile(show, (dir / "a.lsp").string())), "");
  ProjectBytes expected;
  expected.Text("Vortimundelbrasque").I16(3);
  for (int i = 1; i <= 3; ++i)
    expected.Entry(show.ShowItems[std::size_t(i)], "/shows/file" + std::to_string(i) + ".ild");
  const Bytes written = ReadAllBytes(dir / "a.lsp");
  // 18 bytes of signature, 2 of count and three records of 278 bytes: 20 + 834 = 854.
  EXPECT_EQ(written.size(), 854u);
  // The count follows the signature at offset 18, low byte first.
  EXPECT_EQ(written[18], 3);
  EXPECT_EQ(written[19], 0);
  EXPECT_EQ(written, expected.bytes);
}

TEST(ProjectFileSaveTest, FieldsAreLittleEndianWithoutGaps) {
  ShowState show;
  // Values whose bytes reveal order and sign: 0x01020304 must appear as 04 03 02 01, -2 as FE FF
  // FF FF, and -1.5f, whose bits are 0xBFC00000, as 00 00 C0 BF.
  AddShowItem(show, {30, 100, 0x01020304, -2, 0x7FFFFFFF, std::numeric_limits<std::int32_t>::min(),
                     -1.5f, "0123456789"});
  const Bytes bytes = EncodeProject(show);
  ASSERT_EQ(bytes.size(), 20u + 278u);
  // The fixed part of a record takes 22 bytes: two single bytes, four 32-bit integers and a 32-bit
  // float. It starts after the 20-byte header, and the path field fills the remaining 256 bytes.
  const Bytes record(bytes.begin() + 20, bytes.begin() + 42);
  EXPECT_EQ(record, (Bytes{30,   100,  0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF,
                           0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0xC0, 0xBF}));
  // A path of 10 characters: those 10 bytes, then 246 blanks.
  EXPECT_EQ(std::string(bytes.begin() + 42, bytes.begin() + 52), "0123456789");
  EXPECT_EQ(std::string(bytes.begin() + 52, bytes.end()), std::string(246, ' '));
}

// Five entries take 1410 bytes and one takes 298, so an overwrite without truncation would leave
// old records behind the new one.
TEST(ProjectFileSaveTest, ReplacesALongerFileWithExactlyTheNewBytes) {
  TempDir dir;
  const auto path = dir / "a.lsp";
  ASSERT_EQ(MessageOf(SaveProjectFile(ShowOf(5), path.string())), "");
  const ShowState smaller = ShowOf(1);
  ASSERT_EQ(MessageOf(SaveProjectFile(smaller, path.string())), "");
  EXPECT_EQ(ReadAllBytes(path), EncodeProject(smaller));
}

TEST(ProjectFileSaveTest, AFailedWriteIsReportedAndLeavesTheOldProject) {
  TempDir dir;
  const auto path = dir / "a.lsp";
  ASSERT_EQ(MessageOf(SaveProjectFile(ShowOf(1), path.string())), "");
  const Bytes old = ReadAllBytes(path);
  std::string message;
  {
    // The limit lives only in this block, so it is gone before the checks below. The new file
    // needs 2800 bytes and so fails partway through writing, not at creation.
    test::FileSizeLimit limit(1000);  // the old file has 298 bytes, the new one 20 + 10 * 278
    message = MessageOf(SaveProjectFile(ShowOf(10), path.string()));
  }
  // Only the start of the message is fixed, since more text may follow the path; rfind with
  // position 0 tests for a prefix.
  EXPECT_EQ(message.rfind("File write error. Cannot write " + path.string(), 0), 0u) << message;
  EXPECT_EQ(ReadAllBytes(path), old);
  // One directory entry means the failed save left no partial or temporary file beside the old
  // project.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // The directory "no" does not exist, so this save fails at creating the file and gets a
  // different message from a failed write.
  const std::string missing = (dir / "no" / "a.lsp").string();
  message = MessageOf(SaveProjectFile(ShowOf(1), missing));
  EXPECT_EQ(message.rfind("File write error. Cannot create " + missing, 0), 0u) << message;
}

TEST(ProjectFileOpenTest, SaveNewAndOpenRestoreEveryFieldBitForBit) {
  TempDir dir;
  ShowState show = ShowOf(4);
  // Durations whose bit patterns a decimal round trip or a double would not keep.
  show.ShowItems[1].Duration = std::numeric_limits<float>::denorm_min();
  show.ShowItems[2].Duration = std::bit_cast<float>(0x7FC01234u);  // a NaN with a payload
  show.ShowItems[3].Duration = -0.0f;
  // 300 characters exceed the path field, so the path is cut to its first 256, which also leaves
  // no blanks to strip on reading.
  show.ShowItems[4].FilePath = FixedPath(std::string(300, 'p'));
  const ShowState saved = show;
  ASSERT_EQ(MessageOf(SaveProjectFile(show, (dir / "s.lsp").string())), "");
  // Emptied first, so that the comparison cannot pass on entries left from before the save.
  ClearShow(show);
  const ProjectContents opened = OpenProjectFile(show, (dir / "s.lsp").string());
  ASSERT_TRUE(opened.ok()) << opened.status.message();
  ExpectSameShow(show, saved);
  EXPECT_EQ(show.ShowItems[4].FilePath, std::string(256, 'p'));
}

TEST(ProjectFileOpenTest, OpeningFortyEntriesLetsTheTimelineScrollToEight) {
  TempDir dir;
  ASSERT_EQ(MessageOf(SaveProjectFile(ShowOf(40), (dir / "s.lsp").string())), "");
  ShowState show;
  ASSERT_TRUE(OpenProjectFile(show, (dir / "s.lsp").string()).ok());
  EXPECT_EQ(show.ShowCount, 40);
  EXPECT_EQ(show.TimelineMax, 8);
}

TEST(ProjectFileOpenTest, AnOpenedShowStartsAtItsFirstPageAndAsUnchanged) {
  TempDir dir;
  ASSERT_EQ(MessageOf(SaveProjectFile(ShowOf(5), (dir / "five.lsp").string())), "");
  WriteAllBytes(dir / "bad.lsp", Bytes{'n', 'o'});
  ShowState show = ShowOf(12);
  show.TimelineValue = 2;
  // Adding entries has set the flag; without this the checks on it below would prove nothing.
  ASSERT_TRUE(show.Changed);
  // A refused file changes nothing, the flag and the page included.
  EXPECT_FALSE(OpenProjectFile(show, (dir / "bad.lsp").string()).ok());
  EXPECT_TRUE(show.Changed);
  EXPECT_EQ(show.TimelineValue, 2);
  ASSERT_TRUE(OpenProjectFile(show, (dir / "five.lsp").string()).ok());
  EXPECT_EQ(show.TimelineValue, 0);
  // Five entries give a maximum of 1, as forty give 8 and 255 give 51: one step for each full
  // five.
  EXPECT_EQ(show.TimelineMax, 1);
  EXPECT_FALSE(show.Changed);
}

TEST(ProjectFileOpenTest, SlotsAboveTheCountKeepTheirContents) {
  TempDir dir;
  ASSERT_EQ(MessageOf(SaveProjectFile(ShowOf(2), (dir / "s.lsp").string())), "");
  ShowState show = ShowOf(6);
  const ShowItem fifth = show.ShowItems[5];
  ASSERT_TRUE(OpenProjectFile(show, (dir / "s.lsp").string()).ok());
  EXPECT_EQ(show.ShowCount, 2);
  EXPECT_EQ(show.ShowItems[2].FirstFrame, 2);
  EXPECT_EQ(show.ShowItems[5], fifth);
}

// The count is a signed 16-bit number, so a file can hold a negative one. It is accepted as an
// empty show, not refused as damage.
TEST(ProjectFileOpenTest, ACountOfZeroOrLessGivesAnEmptyShow) {
  for (const std::int16_t count : {std::int16_t(0), std::int16_t(-1), std::int16_t(-32768)}) {
    SCOPED_TRACE(count);
    ProjectBytes file;
    file.Text("Vortimundelbrasque").I16(count).Text("anything after the count is ignored");
    ShowState show = ShowOf(7);
    show.TimelineValue = 1;
    const ProjectContents c = DecodeProject(file.bytes);
    ASSERT_TRUE(c.ok());
    ApplyProject(show, c);
    EXPECT_EQ(show.ShowCount, 0);
    EXPECT_EQ(show.TimelineMax, 0);
    EXPECT_EQ(show.TimelineValue, 0);
    // Emptying the show resets the count and the timeline but leaves the slots themselves
    // untouched.
    EXPECT_EQ(show.ShowItems[7].FirstFrame, 7);
  }
}

TEST(ProjectFileOpenTest, BytesAfterTheLastRecordAreIgnored) {
  ProjectBytes file;
  ShowItem item = MakeShowItem(Values(9, "/x.ild"));
  file.Text("Vortimundelbrasque").I16(1).Entry(item, "/x.ild").Text("trailing");
  const ProjectContents c = DecodeProject(file.bytes);
  ASSERT_TRUE(c.ok());
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0], item);
}

// Each case must give the same message and leave the show alone, whichever part of the file is
// wrong.
TEST(ProjectFileOpenTest, DamagedFilesAreRefusedAndTheShowStaysAsItWas) {
  ProjectBytes twoRecords;
  twoRecords.Text("Vortimundelbrasque").I16(3);
  for (int i = 0; i < 2; ++i) twoRecords.Entry(MakeShowItem(Values(1, "/a")), "/a");
  ProjectBytes full;
  full.Text("Vortimundelbrasque").I16(2);
  for (int i = 0; i < 2; ++i) full.Entry(MakeShowItem(Values(1, "/a")), "/a");
  Bytes oneByteShort = full.bytes;
  oneByteShort.pop_back();
  // All 256 records are present, so only the count can be the reason for refusal; 255 is the most
  // a project may hold.
  ProjectBytes count256;
  count256.Text("Vortimundelbrasque").I16(256);
  for (int i = 0; i < 256; ++i) count256.Entry(MakeShowItem(Values(1, "/a")), "/a");
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Bytes text = {'H',  'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\r',
                      '\n', 'T', 'h', 'i', 's', ' ', 'i', 's', ' ', 't', 'e', 'x', 't'};
  const std::string sig = "Vortimundelbrasque";
  const std::vector<Case> cases = {
      {"empty", {}},
      {"a text file", text},
      {"signature cut short", Bytes(sig.begin(), sig.end() - 1)},
      {"signature in lower case", ProjectBytes().Text("vortimundelbrasque").I16(0).bytes},
      {"signature without a count", Bytes(sig.begin(), sig.end())},
      {"half a count", ProjectBytes().Text(sig).U8(0).bytes},
      {"fewer records than the count", twoRecords.bytes},
      {"last record one byte short", oneByteShort},
      {"count 256 with all its records", count256.bytes},
      {"count 32767", ProjectBytes().Text(sig).I16(32767).bytes},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAllBytes(dir / "bad.lsp", c.bytes);
    ShowState show = ShowOf(3);
    // Set by hand to a recognisable value, because ExpectSameShow does not look at it.
    show.TimelineMax = 4;
    const ShowState before = show;
    const ProjectContents opened = OpenProjectFile(show, (dir / "bad.lsp").string());
    EXPECT_EQ(MessageOf(opened.status), "File damaged or was created by another program");
    ExpectSameShow(show, before);
    EXPECT_EQ(show.TimelineMax, 4);
  }
}

TEST(ProjectFileOpenTest, AFileThatCannotBeReadSaysWhy) {
  TempDir dir;
  ShowState show = ShowOf(2);
  const ProjectContents opened = OpenProjectFile(show, (dir / "none.lsp").string());
  EXPECT_NE(MessageOf(opened.status).find("none.lsp"), std::string::npos);
  EXPECT_EQ(show.ShowCount, 2);
  // A directory opens but cannot be read.
  const std::string why = MessageOf(OpenProjectFile(show, dir.path().string()).status);
  EXPECT_NE(why.find(dir.path().string()), std::string::npos) << why;
  EXPECT_EQ(show.ShowCount, 2);
}

TEST(ProjectFileOpenTest, TheFullestShowRoundTrips) {
  TempDir dir;
  ShowState show;
  for (int i = 1; i <= 255; ++i) {
    // Slots are filled directly, so the count has to be set by hand afterwards. The numbers repeat
    // every 30 entries, but each path is unique, so mixed-up records would still be noticed.
    show.ShowItems[std::size_t(i)] = MakeShowItem(Values(i % 30, "/f" + std::to_string(i)));
  }
  show.ShowCount = 255;
  const ShowState saved = show;
  ASSERT_EQ(MessageOf(SaveProjectFile(show, (dir / "full.lsp").string())), "");
  EXPECT_EQ(std::filesystem::file_size(dir / "full.lsp"), 20u + 255u * 278u);
  ShowState opened;
  ASSERT_TRUE(OpenProjectFile(opened, (dir / "full.lsp").string()).ok());
  ExpectSameShow(opened, saved);
  EXPECT_EQ(opened.TimelineMax, 51);
}

}  // namespace
}  // namespace vmb
