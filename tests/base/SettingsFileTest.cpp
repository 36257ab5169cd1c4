/*
 * Checks that ReadSettingsFile yields a record of the requested size from a missing, short or long
 * file, and an error that tells the kind of a path that is no regular file.
 */
#include "base/SettingsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/IldaBuilder.h"

namespace vmb {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFileRead, HoldsWhatTheFileGivesAndZerosPastIt) {
  test::TempDir dir;
  const SettingsRecord missing = ReadSettingsFile(dir / "none.dat", 4).value();
  EXPECT_EQ(missing.Held(), 0u);
  EXPECT_EQ(missing.Little32(0), 0u);

  test::WriteAllBytes(dir / "short.dat", {0x34, 0x12});
  const SettingsRecord shortFile = ReadSettingsFile(dir / "short.dat", 4).value();
  EXPECT_EQ(shortFile.Held(), 2u);
  // The two bytes present are the low ones, 0x34 and then 0x12; the two missing ones count as
  // zero, which gives 0x00001234.
  EXPECT_EQ(shortFile.Little32(0), 0x1234u);

  test::WriteAllBytes(dir / "long.dat", {1, 2, 3, 4, 5, 6});
  const SettingsRecord longFile = ReadSettingsFile(dir / "long.dat", 4).value();
  // Four bytes were asked for, so the 5 and 6 at the end are not held.
  EXPECT_EQ(longFile.Held(), 4u);
  EXPECT_EQ(longFile.Little32(0), 0x04030201u);
}

// A settings file replaced by a pipe, a folder or a device is refused at once by what it is;
// opening a pipe must not wait for a writer that never comes.
TEST(SettingsFileRead, RefusesWhatIsNotARegularFile) {
  struct Case {
    std::function<void(const fs::path&)> make;
    const char* kind;
  };
  test::TempDir dir;
  for (const Case& c : {
           Case{[](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                "a named pipe (FIFO)"},
           Case{[](const fs::path& p) { fs::create_directory(p); }, "a directory"},
       }) {
    SCOPED_TRACE(c.kind);
    const fs::path path = dir / "general.dat";
    // Both cases use the same path, so the pipe has to go before the folder can be made.
    fs::remove_all(path);
    c.make(path);
    const Result<SettingsRecord> read = ReadSettingsFile(path, 4);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.message(), "File open error. Cannot open " + path.string() + ": it is " +
                                  c.kind + ", not a regular file");
  }
  // Reading /dev/zero would succeed with four zero bytes, so only a check of the file's type can
  // refuse it.
  const Result<SettingsRecord> device = ReadSettingsFile("/dev/zero", 4);
  ASSERT_FALSE(device.ok());
  EXPECT_NE(device.message().find("a character device"), std::string::npos);
}

}  // namespace
}  // namespace vmb
