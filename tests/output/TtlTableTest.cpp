/*
 * Checks the table that gives each of 256 colour indices its laser bits, the rules that turn those
 * bits into colours and output bytes, and the file that stores it: one preview byte, then the 256
 * table bytes. ReadTtlTable only fills the settings from the file. LoadTtlTable also takes the
 * palette: it derives the table from it when the file is missing or empty, and overwrites the
 * preview colours when the preview byte is not zero. SaveTtlTable writes the settings back. Each
 * reports through a message, which is empty on success.
 */
#include "output/TtlTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "support/Fakes.h"
#include "support/FileSizeLimit.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::MessageOf;
using test::ReadAllBytes;
using test::TempDir;
using test::WriteAllBytes;

// A PaletteTTL.dat of `size` bytes: the preview byte, then table bytes that differ from their
// neighbours (index i holds 255 - i), then whatever lies behind offset 256.
Bytes TtlFile(std::uint8_t preview, std::size_t size) {
  Bytes bytes(size);
  if (size > 0) bytes[0] = preview;
  // Offset 1 holds 255 and offset 256 holds 0; behind that the count wraps and starts at 255
  // again. A file three bytes too long therefore ends in 255, 254, 253, the tail the saving test
  // expects.
  for (std::size_t at = 1; at < size; ++at) bytes[at] = std::uint8_t(256 - at);
  return bytes;
}

// A palette whose every entry is set, so that a change to any of them shows.
Palette GreyPalette() {
  Palette palette;
  // Apart from black and white, no grey is a colour GetTTLColor can give, since its components are
  // 0 or 255. A palette overwritten with TTL colours cannot pass for this one.
  for (std::size_t i = 0; i < palette.PreviewPalette.size(); ++i)
    palette.PreviewPalette[i] = MakeRgb(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i));
  return palette;
}

// One value throughout makes any table byte that a load has touched, or wrongly left, stand out.
TtlSettings FilledSettings(std::uint8_t fill, std::uint8_t preview) {
  TtlSettings ttl;
  ttl.TtlTable.fill(fill);
  ttl.TtlPreview = preview;
  return ttl;
}

TEST(TtlColorRule, EachColourBitGivesItsFullComponent) {
  struct Case {
    std::uint8_t bits;
    std::uint8_t red, green, blue;
  };
  // Bits 2, 4 and 8 stand for red, green and blue. The lowest bit and the upper four add no
  // colour: 0xF6 is 0xF0 + 4 + 2 and gives red and green, while 0xF1 stays black.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 0, 0}, Case{2, 255, 0, 0}, Case{3, 255, 0, 0},
                        Case{4, 0, 255, 0}, Case{8, 0, 0, 255}, Case{10, 255, 0, 255},
                        Case{12, 0, 255, 255}, Case{14, 255, 255, 255}, Case{0xF1, 0, 0, 0},
                        Case{0xF6, 255, 255, 0}, Case{0xFF, 255, 255, 255}}) {
    SCOPED_TRACE(int(c.bits));
    const Rgb colour = GetTTLColor(c.bits);
    EXPECT_EQ(RedOf(colour), c.red);
    EXPECT_EQ(GreenOf(colour), c.green);
    EXPECT_EQ(BlueOf(colour), c.blue);
  }
  // The same colour form as the palette: red in the low byte, blue in the third.
  EXPECT_EQ(GetTTLColor(kTtlRed), 255u);
  // 255 * 65536, a full component in the third byte.
  EXPECT_EQ(GetTTLColor(kTtlBlue), 16711680u);
}

TEST(TtlColorRule, TheDialogsCheckBoxesGiveOnlyTheColourBits) {
  struct Case {
    bool red, green, blue;
    std::uint8_t bits;
  };
  // The bits add up, red and blue giving 2 + 8 = 10. The laser-on bit is never among them, as it
  // depends on the point and not on the dialog.
  for (const Case& c :
       {Case{false, false, false, 0}, Case{true, false, false, 2}, Case{false, true, false, 4},
        Case{false, false, true, 8}, Case{true, false, true, 10}, Case{true, true, true, 14}}) {
    SCOPED_TRACE(testing::Message() << c.red << c.green << c.blue);
    EXPECT_EQ(TtlBits(c.red, c.green, c.blue), c.bits);
  }
}

TEST(TtlColorRule, OutputSendsTheLaserOnBitForLitPointsWithTheTableByte) {
  TtlSettings ttl;
  ttl.TtlTable[7] = 10;
  ttl.TtlTable[8] = 3;  // red and the laser-on bit, as a file may hold it
  ttl.TtlTable[255] = 0xF0;
  struct Case {
    std::uint8_t index, status, expected;
  };
  // Only bit 0x40 of the status, the blanking bit, decides. While it is clear, 1 is joined to the
  // table byte: index 7 gives 10 | 1 = 11, also for 0xBF, which has every other bit set. While it
  // is set, the table byte goes out unchanged, so index 8 still gives 3.
  for (const Case& c :
       {Case{0, 0x00, 1}, Case{0, 0x40, 0}, Case{7, 0x00, 11}, Case{7, 0x40, 10}, Case{7, 0xBF, 11},
        Case{8, 0x40, 3}, Case{255, 0x00, 0xF1}, Case{255, 0xFF, 0xF0}}) {
    SCOPED_TRACE(testing::Message() << int(c.index) << ' ' << int(c.status));
    EXPECT_EQ(LaserColorByte(ttl, c.index, c.status), c.expected);
  }
}

TEST(TtlColorRule, RowsOfAPageStandForSixteenIndicesEach) {
  // The index is the page times 16 plus the row: page 1, row 15 gives 31. The last row of the last
  // page is 63, the end of the palette's 64 colours.
  EXPECT_EQ(RemapColorIndex(0, 0), 0);
  EXPECT_EQ(RemapColorIndex(2, 0), 32);
  EXPECT_EQ(RemapColorIndex(1, 15), 31);
  EXPECT_EQ(RemapColorIndex(kRemapPages - 1, kRemapRows - 1), 63);
}

// A table never filled in starts from the palette: each of the 64 colours gets the lasers of
// its components at or above half. The loader itself creates no file.
TEST(TtlFile, AMissingFileGivesTheTableOfThePaletteAndIsNotCreated) {
  TempDir dir;
  TtlSettings ttl;
  // Beyond the 64 colours the palette has no say, so this entry must come through the load
  // unchanged.
  ttl.TtlTable[100] = 6;
  Palette palette;
  palette.PaletteRed[3] = 200;
  // 128 is the lowest component that switches its laser on; the 127 given to colour 6 below is the
  // highest that does not.
  palette.PaletteBlue[3] = 128;
  palette.PaletteGreen[5] = 255;
  palette.PaletteRed[6] = 127;
  palette.PaletteRed[64] = 255;  // past the palette's 64 colours
  const Palette before = palette;
  EXPECT_EQ(MessageOf(LoadTtlTable(dir.path(), ttl, palette)), "");
  EXPECT_FALSE(fs::exists(dir / kTtlFileName));
  std::array<std::uint8_t, 256> expected{};
  expected[3] = kTtlRed | kTtlBlue;
  expected[5] = kTtlGreen;
  expected[100] = 6;
  EXPECT_EQ(ttl.TtlTable, expected);
  EXPECT_EQ(ttl.TtlPreview, 0);
  EXPECT_EQ(palette.PreviewPalette, before.PreviewPalette);

  // An empty file holds no byte of the table either; one that holds a byte keeps its table.
  WriteAllBytes(dir / kTtlFileName, {});
  TtlSettings fromEmpty;
  EXPECT_EQ(MessageOf(LoadTtlTable(dir.path(), fromEmpty, palette)), "");
  EXPECT_EQ(fromEmpty.TtlTable[3], kTtlRed | kTtlBlue);
  // The second byte is entry 0 of the table. That single entry is enough to stop the table being
  // derived: entry 3 stays 0 although the palette would give it red and blue.
  WriteAllBytes(dir / kTtlFileName, {0, 0});
  TtlSettings held;
  EXPECT_EQ(MessageOf(LoadTtlTable(dir.path(), held, palette)), "");
  EXPECT_EQ(held.TtlTable, TtlSettings{}.TtlTable);
}

TEST(TtlFile, ReadsThePreviewByteAndTheTableInOrderAndLeavesUnreachedValues) {
  struct Case {
    const char* name;
    std::size_t size;
  };
  for (const Case& c : {Case{"empty", 0}, Case{"preview only", 1}, Case{"ten bytes", 10},
                        Case{"one short", 256}, Case{"whole", 257}, Case{"longer", 300}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Bytes file = TtlFile(0, c.size);
    WriteAllBytes(dir / kTtlFileName, file);
    // Values the file does not reach keep what they held before the load.
    TtlSettings ttl = FilledSettings(0xEE, 0x55);
    EXPECT_EQ(MessageOf(ReadTtlTable(dir.path(), ttl)), "");
    EXPECT_EQ(ttl.TtlPreview, c.size > 0 ? 0 : 0x55);
    // Entry i lies at offset i + 1. A file of ten bytes thus fills entries 0 to 8, and entry 9
    // onwards keeps 0xEE. A short file is no error.
    for (std::size_t i = 0; i < ttl.TtlTable.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(ttl.TtlTable[i], i + 1 < c.size ? file[i + 1] : 0xEE);
    }
    EXPECT_EQ(ReadAllBytes(dir / kTtlFileName), file);  // reading writes nothing
  }
}

TEST(TtlFile, ANonZeroPreviewByteReplacesAllOfThePaletteWithTtlColours) {
  // Any value but zero switches the preview on, and it is kept as read rather than reduced to 1.
  for (const std::uint8_t preview : {std::uint8_t(1), std::uint8_t(0x80)}) {
    SCOPED_TRACE(int(preview));
    TempDir dir;
    WriteAllBytes(dir / kTtlFileName, TtlFile(preview, kTtlFileSize));
    TtlSettings ttl;
    Palette palette = GreyPalette();
    EXPECT_EQ(MessageOf(LoadTtlTable(dir.path(), ttl, palette)), "");
    EXPECT_EQ(ttl.TtlPreview, preview);
    for (std::size_t i = 0; i < palette.PreviewPalette.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(palette.PreviewPalette[i], GetTTLColor(ttl.TtlTable[i]));
    }
    // Index 0 holds 255 (every bit): white; index 254 holds 1, the laser-on bit only: black.
    EXPECT_EQ(palette.PreviewPalette[0], MakeRgb(255, 255, 255));
    EXPECT_EQ(palette.PreviewPalette[254], 0u);
  }

  TempDir dir;
  WriteAllBytes(dir / kTtlFileName, TtlFile(0, kTtlFileSize));
  TtlSettings ttl;
  Palette palette = GreyPalette();
  EXPECT_EQ(MessageOf(LoadTtlTable(dir.path(), ttl, palette)), "");
  EXPECT_EQ(palette.PreviewPalette, GreyPalette().PreviewPalette);
}

TEST(TtlFile, SavingWritesThePreviewByteAndTheTableAndKeepsWhatLiesBehind) {
  TtlSettings ttl;
  ttl.TtlPreview = 1;
  // Entry i holds i, where the old files hold 255 - i. The two never agree, so any old byte left
  // inside the table would show.
  std::iota(ttl.TtlTable.begin(), ttl.TtlTable.end(), std::uint8_t(0));
  Bytes expected{1};
  expected.insert(expected.end(), ttl.TtlTable.begin(), ttl.TtlTable.end());

  struct Case {
    const char* name;
    bool exists;
    Bytes old;
    Bytes tail;  // what the saved file holds behind offset 256
  };
  // A file that is missing, empty or short grows to the full 257 bytes; in a longer one only those
  // 257 are replaced.
  for (const Case& c :
       {Case{"missing", false, {}, {}}, Case{"empty", true, {}, {}},
        Case{"short", true, TtlFile(0, 12), {}}, Case{"whole", true, TtlFile(0, kTtlFileSize), {}},
        Case{"longer", true, TtlFile(0, kTtlFileSize + 3), {255, 254, 253}}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.exists) WriteAllBytes(dir / kTtlFileName, c.old);
    EXPECT_EQ(MessageOf(SaveTtlTable(dir.path(), ttl)), "");
    Bytes saved = expected;
    saved.insert(saved.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(ReadAllBytes(dir / kTtlFileName), saved);

    TtlSettings again;
    EXPECT_EQ(MessageOf(ReadTtlTable(dir.path(), again)), "");
    EXPECT_EQ(again.TtlTable, ttl.TtlTable);
    EXPECT_EQ(again.TtlPreview, ttl.TtlPreview);
  }
}

TEST(TtlFile, AFileThatCannotBeReadLeavesTableAndPaletteAsTheyWere) {
  TempDir dir;
  fs::create_directory(dir / "unreadable");
  fs::create_directory(dir / "unreadable" / kTtlFileName);  // a folder in the file's place
  WriteAllBytes(dir / "plain", {1});
  struct Case {
    fs::path appDir;
    const char* expected;  // the start of the message
  };
  // The open fails in two ways: a folder bears the file's name, or the application folder is
  // itself a plain file. Neither may be taken for a missing file, which would count as success and
  // derive a table.
  for (const Case& c : {Case{dir / "unreadable", "File open error. Cannot open "},
                        Case{dir / "plain", "File open error. Cannot open "}}) {
    SCOPED_TRACE(c.appDir.string());
    // With the preview byte already 1, a load that carried on after the error would repaint the
    // grey palette from the old table.
    TtlSettings ttl = FilledSettings(0x0A, 1);
    Palette palette = GreyPalette();
    const std::string message = MessageOf(LoadTtlTable(c.appDir, ttl, palette));
    EXPECT_EQ(message.rfind(c.expected, 0), 0u) << message;
    EXPECT_NE(message.find((c.appDir / kTtlFileName).string()), std::string::npos) << message;
    EXPECT_EQ(ttl.TtlTable, FilledSettings(0x0A, 1).TtlTable);
    EXPECT_EQ(ttl.TtlPreview, 1);
    EXPECT_EQ(palette.PreviewPalette, GreyPalette().PreviewPalette);
  }
}

TEST(TtlFile, ASaveThatFailsIsReportedAndKeepsTheOldFileWhole) {
  TempDir dir;
  const Bytes old = TtlFile(1, kTtlFileSize + 5);
  WriteAllBytes(dir / kTtlFileName, old);
  const TtlSettings ttl = FilledSettings(14, 0);
  std::string message;
  {
    // The new content needs 262 bytes, so the write breaks off part-way. The block lifts the limit
    // again before the results are checked.
    test::FileSizeLimit limit(100);
    message = MessageOf(SaveTtlTable(dir.path(), ttl));
  }
  const fs::path path = dir / kTtlFileName;
  EXPECT_EQ(message.rfind("File write error. Cannot write " + path.string() + ": ", 0), 0u)
      << message;
  EXPECT_EQ(ReadAllBytes(path), old);
  // The old file is the folder's only entry: a failed save leaves no partial or helper file beside
  // it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  const std::string missing = (dir / "gone").string();
  // The folder is locked before anything is written, so a missing folder is reported as a lock
  // that failed, naming the folder and not the file.
  message = MessageOf(SaveTtlTable(dir / "gone", ttl));
  EXPECT_EQ(message.rfind("File write error. Cannot lock the folder " + missing + " ", 0), 0u)
      << message;
}

}  // namespace
}  // namespace vmb
