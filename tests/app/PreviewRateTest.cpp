/*
 * Checks how the preview rate is kept as the first byte of general.dat: reading falls back to 10
 * for a missing, empty or out-of-range file and leaves the disk alone, while saving touches that
 * one byte or creates the file.
 */
#include "app/PreviewRate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PreviewRateFile, LoadsTheFirstByteAndFallsBackToTen) {
  struct Case {
    const char* name;
    bool exists;
    Bytes bytes;
    int rate;
  };
  // The cases close in on the accepted range from both sides: 5 and 20 are taken as they are,
  // while 0, 4 and 25 give 10. Bytes after the first have no say.
  for (const Case& c : {Case{"missing", false, {}, 10}, Case{"empty", true, {}, 10},
                        Case{"sixteen", true, {16}, 16}, Case{"five and more", true, {5, 99}, 5},
                        Case{"twenty", true, {20}, 20}, Case{"zero", true, {0}, 10},
                        Case{"four", true, {4}, 10}, Case{"twenty-five", true, {25}, 10}}) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    if (c.exists) test::WriteAllBytes(dir / "general.dat", c.bytes);
    EXPECT_EQ(LoadPreviewRate(dir.path()), c.rate);
    // Reading changes nothing: a missing file stays missing, an existing one as it was.
    EXPECT_EQ(std::filesystem::exists(dir / "general.dat"), c.exists);
    if (c.exists) {
      EXPECT_EQ(test::ReadAllBytes(dir / "general.dat"), c.bytes);
    }
  }
}

TEST(PreviewRateFile, SavingReplacesTheFirstByteAndKeepsTheRest) {
  test::TempDir dir;
  test::WriteAllBytes(dir / "general.dat", {7, 1, 2});
  // An empty message stands for success.
  EXPECT_EQ(test::MessageOf(SavePreviewRate(dir.path(), 15)), "");
  EXPECT_EQ(test::ReadAllBytes(dir / "general.dat"), (Bytes{15, 1, 2}));
  EXPECT_EQ(LoadPreviewRate(dir.path()), 15);

  // With no file to keep bytes from, saving makes one that holds the rate alone.
  std::filesystem::remove(dir / "general.dat");
  EXPECT_EQ(test::MessageOf(SavePreviewRate(dir.path(), 20)), "");
  EXPECT_EQ(test::ReadAllBytes(dir / "general.dat"), (Bytes{20}));

  const std::string missing = (dir / "no such dir").string();
  EXPECT_EQ(test::MessageOf(SavePreviewRate(dir / "no such dir", 20)),
            "File write error. Cannot lock the folder " + missing +
                " for a change: No such file or directory. Nothing was changed.");
}

}  // namespace
}  // namespace vmb
