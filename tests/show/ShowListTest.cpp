/*
 * Checks the table behind a show: adding, replacing and removing the last entry, and clearing.
 * Entries fill slots from 1 up to ShowCount, and the tests look into the slots directly because
 * old contents remain above the count. They also follow what each change does to the scroll range,
 * the scroll position and the Changed mark, including for calls that are refused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "show/ShowList.h"

namespace vmb {
namespace {

ShowItemValues Values(const std::string& file, std::int32_t first = 1, std::int32_t last = 3) {
  return {9, 1, first, last, 1, 100, 0.5f, file};
}

TEST(ShowList, AddingFillsSlotsFromOneAndSetsTheScrollRange) {
  ShowState show;
  EXPECT_EQ(show.TimelineMax, 1);
  struct Step {
    int count;
    int max;
  };
  // The range is the count divided by five, cut to a whole number: 4 gives 0, 5 and 9 give 1, 10
  // gives 2. The 1 of a fresh show holds only until the first addition.
  for (const Step& s : {Step{1, 0}, Step{4, 0}, Step{5, 1}, Step{9, 1}, Step{10, 2}}) {
    while (show.ShowCount < s.count) ASSERT_TRUE(AddShowItem(show, Values("/x.ild")));
    SCOPED_TRACE(s.count);
    EXPECT_EQ(show.TimelineMax, s.max);
  }
  EXPECT_TRUE(show.ItemAdded);
  EXPECT_EQ(show.ShowItems[1].Path(), "/x.ild");
  EXPECT_EQ(show.ShowItems[0].Path(), "");  // slot 0 is never used
  // Removing does not shrink the range.
  ASSERT_TRUE(RemoveLastShowItem(show));
  EXPECT_EQ(show.TimelineMax, 2);
}

TEST(ShowList, ThePathIsCutOrFilledToTwoHundredFiftySixBytes) {
  ShowState show;
  AddShowItem(show, Values(std::string(300, 'a')));
  AddShowItem(show, Values("/twenty/chars/a.ild!"));
  EXPECT_EQ(show.ShowItems[1].FilePath, std::string(256, 'a'));
  EXPECT_EQ(show.ShowItems[2].FilePath.size(), 256u);
  // The 20 characters are followed by 236 blanks, which Path() leaves off again.
  EXPECT_EQ(show.ShowItems[2].FilePath.substr(20), std::string(236, ' '));
  EXPECT_EQ(show.ShowItems[2].Path(), "/twenty/chars/a.ild!");
}

TEST(ShowList, RemovingAndReaddingReusesTheSlotWhole) {
  ShowState show;
  EXPECT_FALSE(RemoveLastShowItem(show));
  EXPECT_EQ(show.ShowCount, 0);
  AddShowItem(show, {30, 100, 2, 9, 77, 999, 12.5f, "/old.ild"});
  ASSERT_TRUE(RemoveLastShowItem(show));
  EXPECT_EQ(show.ShowCount, 0);
  AddShowItem(show, Values("/new.ild"));
  // Compares the whole item, so a value of the removed entry, such as its repeat of 100, cannot
  // linger in the reused slot.
  EXPECT_EQ(show.ShowItems[1], MakeShowItem(Values("/new.ild")));
}

TEST(ShowList, ClearKeepsTheSlotsButStartsAgainAtOne) {
  ShowState show;
  AddShowItem(show, Values("/a.ild"));
  AddShowItem(show, Values("/b.ild"));
  show.PageTime = 3;
  ClearShow(show);
  EXPECT_EQ(show.ShowCount, 0);
  EXPECT_EQ(show.PageTime, 0);
  // Clearing resets the count, not the slots; the next addition then overwrites slot 1.
  EXPECT_EQ(show.ShowItems[2].Path(), "/b.ild");
  AddShowItem(show, Values("/c.ild"));
  EXPECT_EQ(show.ShowItems[1].Path(), "/c.ild");
}

TEST(ShowList, EveryChangeMarksTheShowAndNewStartsAfresh) {
  struct Case {
    const char* name;
    std::function<bool(ShowState&)> change;
    bool changed;
  };
  // Each change returns true when it went as planned. The refused edit is negated for that reason,
  // so one assertion serves all cases.
  const std::vector<Case> cases = {
      {"add", [](ShowState& s) { return AddShowItem(s, Values("/c.ild")); }, true},
      {"remove", [](ShowState& s) { return RemoveLastShowItem(s); }, true},
      {"edit", [](ShowState& s) { return ReplaceShowItem(s, 1, Values("/a.ild", 2, 3)); }, true},
      {"edit to the same values",
       [](ShowState& s) { return ReplaceShowItem(s, 2, Values("/b.ild")); }, false},
      {"refused edit", [](ShowState& s) { return !ReplaceShowItem(s, 0, Values("/x.ild")); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowState show;
    AddShowItem(show, Values("/a.ild"));
    AddShowItem(show, Values("/b.ild"));
    show.TimelineValue = 1;
    // Two entries have already marked the show, so the clear has something to reset.
    ClearShow(show);
    EXPECT_FALSE(show.Changed);
    EXPECT_EQ(show.TimelineValue, 0);
    AddShowItem(show, Values("/a.ild"));
    AddShowItem(show, Values("/b.ild"));
    show.Changed = false;
    ASSERT_TRUE(c.change(show));
    EXPECT_EQ(show.Changed, c.changed);
  }
  ShowState empty;
  EXPECT_FALSE(RemoveLastShowItem(empty));
  EXPECT_FALSE(empty.Changed);
}

TEST(ShowList, NoOperationReachesOutsideTheTable) {
  ShowState show;
  for (int i = 0; i < kMaxShowCount; ++i) ASSERT_TRUE(AddShowItem(show, Values("/a.ild")));
  // Lowered by hand so that a refused addition would be caught raising it.
  show.ItemAdded = false;
  EXPECT_FALSE(AddShowItem(show, Values("/over.ild")));
  EXPECT_EQ(show.ShowCount, 255);
  EXPECT_FALSE(show.ItemAdded);
  EXPECT_EQ(show.TimelineMax, 51);
  EXPECT_FALSE(ReplaceShowItem(show, 256, Values("/x.ild")));
  EXPECT_FALSE(ReplaceShowItem(show, 0, Values("/x.ild")));
  EXPECT_FALSE(ReplaceShowItem(show, -1, Values("/x.ild")));
  // 255 is the last valid number; the refused 256 and 0 are its neighbours on either side of the
  // range.
  EXPECT_TRUE(ReplaceShowItem(show, 255, Values("/last.ild", 4, 4)));
  EXPECT_EQ(show.ShowItems[255].FirstFrame, 4);
  EXPECT_EQ(show.ShowCount, 255);
}

TEST(ShowList, AScrollPositionBeyondTheNewMaxMovesBack) {
  ShowState show;
  // Position 1 is allowed by the range of a fresh show, but one entry brings the range down to 0.
  show.TimelineValue = 1;
  AddShowItem(show, Values("/a.ild"));
  EXPECT_EQ(show.TimelineMax, 0);
  EXPECT_EQ(show.TimelineValue, 0);
}

}  // namespace
}  // namespace vmb
