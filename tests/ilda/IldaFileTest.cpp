/*
 * Tests how ILDA data is read by position, walked section by section and counted. Test data comes
 * mostly from IldaBuilder and reaches an IldaReader as a path, as bytes or as a ByteSource;
 * WalkSections then steps from header to header and says why it stopped. Positions count from 1,
 * so the byte at position p has index p - 1 and the first section starts at 1. A read past the end
 * gives zeros, and several expectations here rest on that.
 */
#include <gtest/gtest.h>

#include <random>

#include "ilda/IldaFile.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using test::IldaBuilder;

// `count` sections of one point each, 3D and 2D in turn, and an end section.
IldaBuilder ManySections(int count) {
  IldaBuilder file;
  for (int i = 0; i < count; ++i) file.FrameOf(i % 2, 1);
  return file.End();
}

TEST(IldaReader, ReadsPastTheEndAsZeros) {
  test::TempDir dir;
  // Two 2D points of 6 bytes after a 32-byte header make 44 bytes, and there is no end section
  // behind them.
  const std::string path = IldaBuilder().FrameOf(1, 2).WriteTo(dir / "a.ild");
  IldaReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(reader.Size(), 32 + 12);
  std::array<std::uint8_t, 8> bytes;
  // The fill must differ from zero, or the test could not tell zeros written by ReadAt from bytes
  // it left untouched.
  bytes.fill(0xEE);
  reader.ReadAt(40, bytes);  // the last five bytes of the file, then three past its end
  EXPECT_EQ(bytes[5], 0);
  EXPECT_EQ(bytes[6], 0);
  EXPECT_EQ(bytes[7], 0);
  // A header taken wholly from past the end decodes from zeros: it has no points, and its
  // signature fails the check.
  const IldaHeader beyond = reader.ReadHeader(1000);
  EXPECT_EQ(beyond.PointCount, 0);
  EXPECT_EQ(CheckHeader(beyond), HeaderCheck::BadSignature);
}

TEST(IldaReader, ReadsAcrossItsBufferWindow) {
  test::TempDir dir;
  std::vector<std::uint8_t> bytes(200000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7);
  test::WriteAllBytes(dir / "big.bin", bytes);
  IldaReader reader;
  ASSERT_TRUE(reader.Open((dir / "big.bin").string()));
  // Position 65530 covers offsets 65529 to 65548 and so straddles 64 KiB, while 65537 starts
  // exactly on it. The block at 199990 holds the last 11 bytes of the file and then 9 zeros.
  for (std::int64_t position : {1, 65530, 65537, 131000, 199990}) {
    SCOPED_TRACE(position);
    const auto block = reader.ReadBlock(position, 20);
    for (std::size_t i = 0; i < block.size(); ++i) {
      const std::size_t at = std::size_t(position - 1) + i;
      EXPECT_EQ(block[i], at < bytes.size() ? bytes[at] : 0);
    }
  }
}

// Bytes in memory that count what is read from them.
class CountingSource : public ByteSource {
 public:
  explicit CountingSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Size() const override { return bytes_.Size(); }
  // Adds what the inner source returned, not the size asked for, so a large read near the end of
  // the data counts just the bytes it delivered.
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    ++reads;
    const std::size_t n = bytes_.ReadAt(offset, out);
    bytesRead += n;
    return n;
  }
  int reads = 0;
  std::size_t bytesRead = 0;

 private:
  MemorySource bytes_;
};

TEST(IldaReader, AWalkOverLongSectionsReadsTheHeadersAloneAndOverShortOnesReadsAhead) {
  struct Case {
    int points;             // per section, 3D
    std::size_t mostBytes;  // read in all by a walk over 40 sections
    int mostReads;
  };
  // A section of 4000 points takes 32 + 32000 bytes, so reading the points too would cost about
  // 1.28 million bytes; the limit of 66816 leaves room for the 40 headers and one 64 KiB read, and
  // 41 reads are one for each header, the end section's included. Sections of 20 points take 192
  // bytes, 7680 for the 40, so two reads must be enough for the whole walk.
  for (const Case& c : {Case{4000, 40 * 32 + 64 * 1024, 41}, Case{20, 64 * 1024 + 32, 2}}) {
    SCOPED_TRACE(c.points);
    IldaBuilder file;
    for (int i = 0; i < 40; ++i) file.FrameOf(0, c.points);
    auto source = std::make_unique<CountingSource>(file.End().Bytes());
    // Taken before the pointer is moved into the reader, so that the counters can still be read
    // after the walk. It is good only as long as the reader keeps the source alive.
    CountingSource& counted = *source;
    IldaReader reader(std::move(source));
    const Walk walk = WalkSections(reader);
    ASSERT_EQ(walk.sections.size(), 40u);
    EXPECT_EQ(walk.end, WalkEnd::EndSection);
    EXPECT_LE(counted.bytesRead, c.mostBytes);
    EXPECT_LE(counted.reads, c.mostReads);
  }
}

TEST(IldaReader, ReadsWhatTheDataHoldsWhateverTheOrderOfReads) {
  std::vector<std::uint8_t> bytes(300000);
  // i * 13 alone would repeat every 256 bytes and hide a block taken from a wrong place. With the
  // shifted term, bytes 64 KiB apart differ by 128.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 13 + (i >> 9));
  IldaReader reader(bytes);
  // The fixed seed gives the same positions and counts on each run, so a failing round can be
  // repeated.
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    // Runs from 0, one before the first byte, to nearly 10000 past the end at 300000.
    const std::int64_t position = std::int64_t(random() % 310000);
    // Every seventh round may ask for more than 64 KiB at once; the others stay below 64 bytes,
    // and a count of 0 is possible.
    const std::size_t count = round % 7 == 0 ? random() % 150000 : random() % 64;
    SCOPED_TRACE(testing::Message() << position << " " << count);
    const auto block = reader.ReadBlock(position, count);
    ASSERT_EQ(block.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t at = position - 1 + std::int64_t(i);
      // Position 0 gives index -1 for its first byte, which must read as zero just like an index
      // past the end.
      ASSERT_EQ(block[i], at >= 0 && at < std::int64_t(bytes.size()) ? bytes[std::size_t(at)] : 0);
    }
  }
}

TEST(IldaReader, ReportsAFileThatCannotBeOpened) {
  IldaReader reader;
  const Status opened = reader.Open("/nonexistent/dir/x.ild");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.message(),
            "File open error. Cannot open /nonexistent/dir/x.ild: No such file or directory");
  // After a failed Open the reader still answers, as if it held no data.
  EXPECT_EQ(reader.Size(), 0);
  EXPECT_EQ(reader.ReadHeader(1).PointCount, 0);
}

TEST(IldaReader, ReadsBytesHeldInMemoryAsItReadsAFile) {
  const std::vector<std::uint8_t> bytes = IldaBuilder().FrameOf(0, 3).FrameOf(1, 2).End().Bytes();
  IldaReader reader(bytes);
  EXPECT_EQ(reader.Size(), std::int64_t(bytes.size()));
  const Walk walk = WalkSections(reader);
  ASSERT_EQ(walk.sections.size(), 2u);
  EXPECT_EQ(walk.sections[1].position, 1 + 32 + 3 * 8);
  EXPECT_EQ(walk.sections[1].format, 1);
  EXPECT_EQ(walk.end, WalkEnd::EndSection);
}

// Both functions hand the count back through the second argument but differ on failure:
// CountFrames sets it to 0 and returns a message, PeekFrameCount leaves it alone and reports
// nothing.
TEST(FrameCounting, CountFramesReportsBadFilesAndPeekStaysQuiet) {
  test::TempDir dir;
  const std::string good = IldaBuilder().FrameOf(0, 3).FrameOf(0, 3).End().WriteTo(dir / "g.ild");
  const std::string badSig = IldaBuilder()
                                 .Frame(0, {},
                                        [](IldaHeader& h) {
                                          h.Signature = {'I', 'L', 'D', 'B'};
                                        })
                                 .WriteTo(dir / "b.ild");
  const std::string badFormat =
      IldaBuilder().Header(4, 1).Raw(std::vector<std::uint8_t>(8)).WriteTo(dir / "f.ild");

  std::int32_t frameCount = 99;
  const Result<std::int32_t> counted = CountFrames(good, frameCount);
  ASSERT_TRUE(counted);
  EXPECT_EQ(*counted, 2);
  EXPECT_EQ(frameCount, 2);

  const Result<std::int32_t> badSignature = CountFrames(badSig, frameCount);
  ASSERT_FALSE(badSignature);
  EXPECT_EQ(frameCount, 0);
  EXPECT_EQ(badSignature.message(), "File open error. Bad ILDA identificator:ILDB");
  EXPECT_EQ(badSignature.failure().kind, Failure::Kind::Error);
  // The failure before left 0 here, so a new value is needed to show that this call clears it too.
  frameCount = 3;
  const Result<std::int32_t> badCode = CountFrames(badFormat, frameCount);
  ASSERT_FALSE(badCode);
  EXPECT_EQ(frameCount, 0);
  // The message lists the three reserved bytes and then the format code.
  EXPECT_EQ(badCode.message(), "File open error. Bad Format Code: 0 0 0 4");

  frameCount = 7;
  PeekFrameCount(badSig, frameCount);
  EXPECT_EQ(frameCount, 7);  // left as it was
  PeekFrameCount(good, frameCount);
  EXPECT_EQ(frameCount, 2);
  // The 2 still comes from the good file; a missing file changes nothing either.
  PeekFrameCount((dir / "missing.ild").string(), frameCount);
  EXPECT_EQ(frameCount, 2);
}

TEST(FrameCounting, AFileThatCannotBeOpenedGivesAMessageNotACrash) {
  std::int32_t frameCount = 5;
  const Result<std::int32_t> counted = CountFrames("/nonexistent/x.ild", frameCount);
  ASSERT_FALSE(counted);
  EXPECT_EQ(frameCount, 0);
  // rfind with position 0 matches at the start alone, so this checks the beginning of the message
  // and leaves the rest open.
  EXPECT_EQ(counted.message().rfind("File open error. Cannot open /nonexistent/x.ild", 0), 0u);
}

// Counting the sections without a list stops where the listing walk stops.
TEST(WalkSections, StopsAtEachKindOfEndAndCountsWhatItLists) {
  test::TempDir dir;
  struct Case {
    const char* name;
    IldaBuilder file;
    std::size_t sections;
    WalkEnd end;
  };
  // `sections` counts what was accepted before the stop. The promised total does not steer the
  // walk: it stops early at an end section and runs on past a total of 3. Format 2 is a valid
  // code, so the colour table ends the walk as UnsupportedFormat, while code 5 makes a BadHeader.
  // The 8-byte header has a good signature and would read on as zeros, yet it must count as the
  // end of the data and not as an end section.
  const std::vector<Case> cases = {
      {"end section before the promised total", IldaBuilder().FrameOf(0, 2).End().Total(9), 1,
       WalkEnd::EndSection},
      {"mixed formats, no closing section", IldaBuilder().FrameOf(0, 2).FrameOf(1, 3), 2,
       WalkEnd::EndOfData},
      {"colour table", IldaBuilder().FrameOf(1, 2).Header(2, 4).Raw(std::vector<std::uint8_t>(12)),
       1, WalkEnd::UnsupportedFormat},
      {"header cut short", IldaBuilder().FrameOf(0, 1).Raw({'I', 'L', 'D', 'A', 0, 0, 0, 0}), 1,
       WalkEnd::EndOfData},
      {"bad signature",
       IldaBuilder().FrameOf(0, 1).Header(0, 1, [](IldaHeader& h) { h.Signature[3] = 'B'; }), 1,
       WalkEnd::BadHeader},
      {"bad format code", IldaBuilder().FrameOf(0, 1).Header(5, 1), 1, WalkEnd::BadHeader},
      {"far more sections than the total promises", ManySections(40000).Total(3), 40000,
       WalkEnd::EndSection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IldaReader reader(c.file.Bytes());
    const Walk walk = WalkSections(reader);
    EXPECT_EQ(walk.sections.size(), c.sections);
    EXPECT_EQ(walk.end, c.end);
    // Uses the reader the walk has already run through, so the count must start again from the
    // first section.
    const SectionCount count = CountSections(reader);
    EXPECT_EQ(count.sections, std::int64_t(c.sections));
    EXPECT_EQ(count.end, c.end);
  }
}

TEST(WalkSections, StepsEachSectionByItsOwnRecordSize) {
  test::TempDir dir;
  IldaReader reader;
  ASSERT_TRUE(reader.Open(
      IldaBuilder().FrameOf(0, 3).FrameOf(1, 2).FrameOf(0, 1).End().WriteTo(dir / "m.ild")));
  const Walk walk = WalkSections(reader);
  ASSERT_EQ(walk.sections.size(), 3u);
  EXPECT_EQ(walk.sections[0].position, 1);
  EXPECT_EQ(walk.sections[1].position, 1 + 32 + 3 * 8);
  // The 3D section takes 32 + 24 bytes and the 2D one 32 + 12, which puts the three sections at 1,
  // 57 and 101. Stepping the 2D points by 8 bytes would land at 105.
  EXPECT_EQ(walk.sections[2].position, 1 + 32 + 3 * 8 + 32 + 2 * 6);
  EXPECT_EQ(walk.sections[1].format, 1);
  EXPECT_EQ(walk.sections[1].points, 2);
}

// Real files written by other programs: each is read without trouble and walks as far as
// its accepted sections go.
TEST(Corpus, EveryFileWalksAsFarAsItsAcceptedSectionsGo) {
  struct Case {
    const char* file;
    bool ok;
    std::size_t sections;
    WalkEnd end;
  };
  // `ok` is the verdict on the first header alone. Where it is false the walk must stop at once,
  // with no section and BadHeader.
  const Case cases[] = {
      {"dim13/testdata/255.ild", false, 0, WalkEnd::BadHeader},
      {"dim13/testdata/30k.ild", true, 1, WalkEnd::EndSection},
      {"dim13/testdata/barney.ild", true, 19, WalkEnd::EndSection},
      {"dim13/testdata/ildatest.ild", true, 1, WalkEnd::EndSection},
      {"openlase/examples/lase_demo/lase_title.ild", true, 1, WalkEnd::EndOfData},
      {"trih3lix/tests/data/ILDATEST.ILD", false, 0, WalkEnd::BadHeader},
      {"volst/examples/font/font.ild", true, 94, WalkEnd::EndSection},
      {"volst/examples/square-interactive/boom.ild", true, 21, WalkEnd::EndSection},
      {"volst/examples/square-interactive/horse.ild", true, 464, WalkEnd::EndSection},
      {"volst/packages/ilda-writer/test.ild", false, 0, WalkEnd::BadHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(VMB_REAL_DATA_DIR) + "/" + c.file;
    const Result<std::int32_t> check = CheckFirstHeader(path);
    EXPECT_EQ(check.ok(), c.ok) << (check ? "" : check.message());
    IldaReader reader;
    // Opening does not judge the contents: files with a bad first header must open as well, and
    // the walk then finds the fault.
    ASSERT_TRUE(reader.Open(path));
    const Walk walk = WalkSections(reader);
    EXPECT_EQ(walk.sections.size(), c.sections);
    EXPECT_EQ(walk.end, c.end);
  }
}

}  // namespace
}  // namespace vmb
