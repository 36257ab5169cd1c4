/*
 * Checks the stored list of recent shows in two ways: through calls on a folder, whose settings
 * file is then read byte by byte, and through encoding and decoding a record in memory. Each test
 * builds its own list, so none depends on another.
 */
#include "show/RecentShows.h"

#include <gtest/gtest.h>

#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using test::ReadAllBytes;
using test::TempDir;

TEST(RecentShows, TheFileHoldsTenRowsOfLengthAndPathMostRecentFirst) {
  TempDir folder;
  ASSERT_TRUE(RememberRecentShow(folder.path(), "/a.lsp").ok());
  ASSERT_TRUE(RememberRecentShow(folder.path(), "/shows/b.lsp").ok());
  const std::vector<std::uint8_t> bytes = ReadAllBytes(folder / kRecentShowsFileName);
  // A row is a two-byte length, low byte first, and 4096 bytes of path, so the second row starts
  // at 4098 and its text at 4100.
  ASSERT_EQ(bytes.size(), 10u * (2 + 4096));
  EXPECT_EQ(bytes[0], 12);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 14), "/shows/b.lsp");
  EXPECT_EQ(bytes[14], 0);
  EXPECT_EQ(bytes[4098], 6);
  EXPECT_EQ(std::string(bytes.begin() + 4100, bytes.begin() + 4106), "/a.lsp");
  EXPECT_EQ(bytes[2 * 4098], 0);  // the third row is empty
  EXPECT_EQ(*ReadRecentShows(folder.path()), (RecentShows{"/shows/b.lsp", "/a.lsp"}));
}

TEST(RecentShows, AShowComesToTheTopOnceAndTheListKeepsTen) {
  TempDir folder;
  EXPECT_TRUE(ReadRecentShows(folder.path())->empty());  // no file yet
  for (int i = 1; i <= 12; ++i)
    ASSERT_TRUE(RememberRecentShow(folder.path(), "/" + std::to_string(i) + ".lsp").ok());
  // Twelve additions leave 12 down to 3; /5.lsp then moves up instead of appearing twice, and
  // forgetting /12.lsp leaves nine.
  ASSERT_TRUE(RememberRecentShow(folder.path(), "/5.lsp").ok());
  ASSERT_TRUE(ForgetRecentShow(folder.path(), "/12.lsp").ok());
  EXPECT_EQ(*ReadRecentShows(folder.path()),
            (RecentShows{"/5.lsp", "/11.lsp", "/10.lsp", "/9.lsp", "/8.lsp", "/7.lsp", "/6.lsp",
                         "/4.lsp", "/3.lsp"}));
}

TEST(RecentShows, APathTooLongForARowAndADamagedRowAreLeftOut) {
  SettingsRecord record =
      EncodeRecentShows({std::string(4097, 'x'), std::string(4096, 'y'), "/c.lsp"});
  EXPECT_EQ(DecodeRecentShows(record), (RecentShows{std::string(4096, 'y'), "/c.lsp"}));
  // A length of 5000 exceeds the 4096 bytes of a row.
  record.SetLittle16(0, 5000);
  EXPECT_EQ(DecodeRecentShows(record), (RecentShows{"/c.lsp"}));
}

}  // namespace
}  // namespace vmb
