/*
 * Checks what a file passes through before the dialog for a new entry opens. BeginAddition fails
 * for a path that an entry could not give back unchanged; otherwise its result tells whether the
 * show has room. Accepted paths are also sent through MakeShowItem and read back with Path(),
 * which shows that the rules match what an entry really stores.
 */
#include <gtest/gtest.h>

#include "base/Text.h"
#include "show/ItemEditing.h"

namespace vmb {
namespace {

// A path of exactly `length` bytes.
std::string PathOf(std::size_t length) {
  // The name has 9 bytes, so `length` must be at least 9; a smaller one would wrap around in the
  // unsigned subtraction.
  const std::string name = "/clip.ild";
  return std::string(length - name.size(), 'd') + name;
}

TEST(BeginAddition, TakesAPathAnEntryHoldsWholeAndRefusesALongerOne) {
  struct Case {
    std::size_t length;
    bool fits;
  };
  for (const Case& c : {Case{10, true}, Case{255, true}, Case{256, true}, Case{257, false},
                        Case{268, false}, Case{4000, false}}) {
    SCOPED_TRACE(c.length);
    ShowState show;
    // An earlier path is in place so that a refusal which overwrote it would show.
    show.ItemFile = "/before.ild";
    const std::string path = PathOf(c.length);
    const Result<bool> addition = BeginAddition(show, path);
    EXPECT_EQ(addition.ok(), c.fits);
    EXPECT_EQ(CheckEntryPath(path).ok(), c.fits);
    if (c.fits) {
      EXPECT_TRUE(*addition);
      EXPECT_EQ(show.ItemFile, path);
      EXPECT_EQ(MakeShowItem({9, 1, 1, 1, 1, 1, 0, show.ItemFile}).Path(), path);
    } else {
      EXPECT_EQ(addition.message(), "The path of clip.ild is too long for a show entry: it has " +
                                        std::to_string(c.length) +
                                        " bytes, and an entry holds at most 256.");
      EXPECT_EQ(show.ItemFile, "/before.ild");
    }
  }
}

// The entry fills its path up with blanks and its readers drop those at the end, so a path
// ending in a blank would come back as another file's: it is refused, blanks inside are kept.
TEST(BeginAddition, RefusesAPathEndingInABlankAndKeepsBlanksInside) {
  struct Case {
    std::string path;
    bool fits;
  };
  // PathOf(255) plus a blank has exactly 256 bytes, so it meets the length limit and only the
  // blank can refuse it.
  for (const Case& c :
       {Case{"/d/clip.ild ", false}, Case{"/d/clip.ild   ", false}, Case{PathOf(255) + " ", false},
        Case{"/d/my clip.ild", true}, Case{"/d /clip.ild", true}, Case{" /d/clip.ild", true}}) {
    SCOPED_TRACE("[" + c.path + "]");
    ShowState show;
    show.ItemFile = "/before.ild";
    const Result<bool> addition = BeginAddition(show, c.path);
    ASSERT_EQ(addition.ok(), c.fits);
    if (c.fits) {
      EXPECT_EQ(show.ItemFile, c.path);
      EXPECT_EQ(MakeShowItem({9, 1, 1, 1, 1, 1, 0, show.ItemFile}).Path(), c.path);
    } else {
      EXPECT_EQ(addition.message(),
                "The path of \"" + FileNamePart(c.path) +
                    "\" ends in a blank, which a show entry cannot keep: the entry fills its path "
                    "up with blanks and drops those at its end, so it would name another file.");
      EXPECT_EQ(show.ItemFile, "/before.ild");
    }
  }
}

TEST(BeginAddition, OpensTheDialogUpTo253EntriesAndAFullShowSaysWhy) {
  ShowState show;
  // This stops at 253 entries, the last count at which the dialog opens; one more makes the show
  // full.
  for (int i = 0; i < kMaxCountForAddition; ++i) AddShowItem(show, {9, 1, 1, 1, 1, 1, 0, "/a"});
  ASSERT_TRUE(BeginAddition(show, "/b.ild").ok());
  EXPECT_TRUE(*BeginAddition(show, "/b.ild"));
  AddShowItem(show, {9, 1, 1, 1, 1, 1, 0, "/a"});
  // A full show is a successful result holding false, not a failure, so callers must test both.
  // The text for the user comes from ShowFullMessage.
  const Result<bool> addition = BeginAddition(show, "/b.ild");
  ASSERT_TRUE(addition.ok());
  EXPECT_FALSE(*addition);
  EXPECT_EQ(ShowFullMessage(show),
            "The show is full: it holds 254 entries, and entries are added only up to 254.");
}

}  // namespace
}  // namespace vmb
