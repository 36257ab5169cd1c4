/*
 * Checks how DacSettings travel to and from dac.dat, and how DAC types and port addresses map to
 * their shown names. The file tests each work in a directory of their own: they either write bytes
 * there and load them, or save settings and read the bytes back. They share the DacFile helper,
 * which gives the expected record for a set of fields. Besides the plain round trip they fix what
 * happens when the file is missing, short, longer than the record, unreadable or not writable.
 */
#include "output/DacSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/DacFile.h"
#include "support/Fakes.h"
#include "support/FileSizeLimit.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// dac.dat's bytes for the given fields.
Bytes DacFile(std::int16_t base, std::int16_t type, float speed, std::int32_t delay,
              std::uint8_t invertX, std::uint8_t invertY, std::uint8_t swap) {
  return test::DacFileBytes({base, type, speed, delay, invertX, invertY, swap});
}

TEST(DacSettingsFile, EveryFieldIsReadFromItsOffset) {
  struct Case {
    const char* name;
    DacSettings settings;
  };
  // The last case shows that loading neither clamps nor normalises: a negative address, an unknown
  // type and flag bytes such as 0xFF or 0x80 come back exactly as stored, not reduced to 0 or 1.
  for (const Case& c : {
           Case{"LPT1, DAC0832, calibrated", {888, Dac0832, 1.75f, 1234, 1, 0, 1}},
           Case{"LPT2, PWM, swapped only", {632, LaserControllerPwm, 0.5f, 7, 0, 0, 1}},
           Case{"no entry chosen", {0, -1, 0, 0, 0, 1, 0}},
           Case{"hand-edited", {-2, 0x7FFF, -3.5f, -70000, 0xFF, 2, 0x80}},
       }) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const DacSettings& s = c.settings;
    test::WriteAllBytes(dir / "dac.dat", DacFile(s.BaseAddress, s.DacType, s.SpeedFactor,
                                                 s.PointDelay, s.InvertX, s.InvertY, s.SwapXY));
    DacSettings loaded;
    EXPECT_EQ(test::MessageOf(LoadDacSettings(dir.path(), loaded)), "");
    EXPECT_EQ(loaded, s);
  }
}

TEST(DacSettingsFile, SavingWritesTheFifteenBytesInFieldOrder) {
  test::TempDir dir;
  // LPT2 and DAC0832 begin the file with 78 02 01 00.
  const DacSettings s{632, Dac0832, 2.25f, 4321, 1, 1, 0};
  ASSERT_EQ(test::MessageOf(SaveDacSettings(dir.path(), s)), "");
  const Bytes written = test::ReadAllBytes(dir / "dac.dat");
  EXPECT_EQ(written, DacFile(632, 1, 2.25f, 4321, 1, 1, 0));
  ASSERT_EQ(written.size(), 15u);
  // Literal bytes pin down the byte order without the helper's aid: 632 is 0x0278, stored low byte
  // first as 78 02, and the type 1 follows as 01 00.
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{0x78, 0x02, 0x01, 0x00}));

  // A DacType of -1 is stored as FF FF.
  ASSERT_EQ(test::MessageOf(SaveDacSettings(dir.path(), {888, -1, 0, 0, 0, 0, 0})), "");
  EXPECT_EQ(test::ReadAllBytes(dir / "dac.dat"), DacFile(888, -1, 0, 0, 0, 0, 0));
  EXPECT_EQ(test::ReadAllBytes(dir / "dac.dat")[2], 0xFF);
  EXPECT_EQ(test::ReadAllBytes(dir / "dac.dat")[3], 0xFF);
}

TEST(DacSettingsFile, AMissingFileIsCreatedEmptyAndReadsAsZero) {
  test::TempDir dir;
  // Every field starts nonzero, so the zeros expected below can only come from the load.
  DacSettings loaded{888, 2, 1, 1, 1, 1, 1};
  EXPECT_EQ(test::MessageOf(LoadDacSettings(dir.path(), loaded)), "");
  EXPECT_EQ(loaded, DacSettings{});
  ASSERT_TRUE(fs::exists(dir / "dac.dat"));
  EXPECT_TRUE(test::ReadAllBytes(dir / "dac.dat").empty());
  // Saving what was loaded gives fifteen zero bytes.
  EXPECT_EQ(test::MessageOf(SaveDacSettings(dir.path(), loaded)), "");
  EXPECT_EQ(test::ReadAllBytes(dir / "dac.dat"), Bytes(15, 0));
}

TEST(DacSettingsFile, AShortFileLeavesTheFieldsItDoesNotReachAtZero) {
  const Bytes full = DacFile(888, Dac0832, 1.5f, 999, 1, 1, 1);
  struct Case {
    std::size_t length;
    DacSettings expected;
  };
  // The lengths fall on field ends: 2 after the base, 4 after the type, 12 after the four-byte
  // speed and the four-byte delay, then one byte for each flag up to 14, where only SwapXY is
  // missing.
  for (const Case& c :
       {Case{0, {}}, Case{2, {888, 0, 0, 0, 0, 0, 0}}, Case{4, {888, Dac0832, 0, 0, 0, 0, 0}},
        Case{12, {888, Dac0832, 1.5f, 999, 0, 0, 0}}, Case{13, {888, Dac0832, 1.5f, 999, 1, 0, 0}},
        Case{14, {888, Dac0832, 1.5f, 999, 1, 1, 0}}}) {
    SCOPED_TRACE(c.length);
    test::TempDir dir;
    test::WriteAllBytes(dir / "dac.dat", Bytes(full.begin(), full.begin() + long(c.length)));
    // These old values must not survive in the fields the file fails to reach.
    DacSettings loaded{632, 2, 9, 9, 9, 9, 9};
    EXPECT_EQ(test::MessageOf(LoadDacSettings(dir.path(), loaded)), "");
    EXPECT_EQ(loaded, c.expected);
    // Reading does not change the file.
    EXPECT_EQ(test::ReadAllBytes(dir / "dac.dat").size(), c.length);
  }
}

TEST(DacSettingsFile, BytesBehindTheRecordAreKept) {
  test::TempDir dir;
  Bytes old = DacFile(888, 0, 0, 0, 0, 0, 0);
  const Bytes tail{0xDE, 0xAD, 0xBE, 0xEF};
  old.insert(old.end(), tail.begin(), tail.end());
  test::WriteAllBytes(dir / "dac.dat", old);
  // Saving replaces the first 15 of the 19 bytes, so the four behind them must come through
  // unchanged.
  ASSERT_EQ(test::MessageOf(SaveDacSettings(dir.path(), {632, 2, 0, 5, 0, 1, 0})), "");
  Bytes expected = DacFile(632, 2, 0, 5, 0, 1, 0);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(test::ReadAllBytes(dir / "dac.dat"), expected);
}

TEST(DacSettingsFile, AFailedSaveSaysSoAndLeavesTheOldFileWhole) {
  test::TempDir dir;
  const Bytes old = DacFile(888, 1, 3, 3, 1, 1, 1);
  test::WriteAllBytes(dir / "dac.dat", old);
  std::string message;
  {
    // Four bytes are fewer than the record's 15, so the save cannot complete. The limit lives only
    // in this block, while the message is declared outside to be checked after it.
    test::FileSizeLimit limit(4);
    message = test::MessageOf(SaveDacSettings(dir.path(), {632, 0, 0, 0, 0, 0, 0}));
  }
  // A search from position 0 that returns 0 means the message starts with this text; what follows
  // it is left open.
  EXPECT_EQ(message.rfind("File write error. ", 0), 0u) << message;
  EXPECT_EQ(test::ReadAllBytes(dir / "dac.dat"), old);
  // The directory must hold dac.dat alone, so a failed save may leave no partial or temporary file
  // beside it.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir.path()), {}),
            std::vector<fs::path>{dir / "dac.dat"});

  const fs::path missing = dir / "no such dir";
  // Saving into a directory that does not exist must fail without creating it.
  message = test::MessageOf(SaveDacSettings(missing, {}));
  EXPECT_EQ(message.rfind("File write error. ", 0), 0u) << message;
  EXPECT_FALSE(fs::exists(missing));
}

TEST(DacSettingsFile, AFileThatCannotBeCreatedReadsAsZeroAndSaysWhy) {
  test::TempDir dir;
  DacSettings loaded{888, 1, 1, 1, 1, 1, 1};
  const std::string message = test::MessageOf(LoadDacSettings(dir / "no such dir", loaded));
  EXPECT_EQ(message.rfind("File write error. Cannot create ", 0), 0u) << message;
  // A file that cannot be created still resets the settings to zero, unlike one that exists but
  // cannot be read, which leaves them as they were.
  EXPECT_EQ(loaded, DacSettings{});
}

TEST(DacSettingsFile, AFileThatCannotBeReadLeavesTheSettings) {
  test::TempDir dir;
  fs::create_directory(dir / "dac.dat");  // exists, but no bytes can be read from it
  const DacSettings before{632, 1, 2, 3, 1, 0, 1};
  DacSettings loaded = before;
  EXPECT_NE(test::MessageOf(LoadDacSettings(dir.path(), loaded)), "");
  EXPECT_EQ(loaded, before);
}

TEST(DacNames, TypesAndPortsHaveTheirShownNames) {
  EXPECT_EQ(DacTypeName(NormDac08), "Norm DAC 08");
  EXPECT_EQ(DacTypeName(Dac0832), "DAC0832");
  EXPECT_EQ(DacTypeName(LaserControllerPwm), "Laser Controller PWM");
  for (std::int16_t none : {-1, 3, 0x7FFF}) EXPECT_EQ(DacTypeName(none), std::nullopt) << none;

  // The assertion ends the test here if the lookup finds nothing, before the result is
  // dereferenced below.
  ASSERT_TRUE(PortAtBase(888));
  EXPECT_EQ(PortAtBase(888)->name, "LPT1");
  EXPECT_EQ(PortAtBase(888)->entry, "LPT1 H378");
  ASSERT_TRUE(PortAtBase(632));
  EXPECT_EQ(PortAtBase(632)->name, "LPT2");
  EXPECT_EQ(PortAtBase(632)->entry, "LPT2 H278");
  // Only the exact base address matches: 889, one above LPT1's 888 (hex 378), finds no port.
  for (std::int16_t none : {0, 889, 0x3BC, -1}) EXPECT_FALSE(PortAtBase(none)) << none;
}

}  // namespace
}  // namespace vmb
