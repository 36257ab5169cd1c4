/*
 * Exercises taking, putting, moving, replacing and selecting show entries by their 1-based
 * numbers. Most tests build a show with distinct entries, apply one edit and compare the order of
 * first frames; where an edit has an inverse, they apply that too and compare the encoded project
 * bytes, which catches fields the order cannot show. Refused edits must leave the show as it was.
 * The last tests cover the selection and the scroll position, which follow the same numbering.
 */
#include "show/ShowEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/ProjectFile.h"

namespace vmb {
namespace {

// A show of `count` entries whose fields all differ, entry n playing from frame n.
ShowState ShowOf(int count) {
  ShowState show;
  // Entry 2, for example, plays frames 2 to 4 at speed 2, repeated 3 times, from offsets 200 and
  // 264 for 0.5 seconds. Since FirstFrame equals the entry's original number, Order can tell where
  // each entry went.
  for (int n = 1; n <= count; ++n)
    AddShowItem(show, {std::uint8_t(n), std::uint8_t(n + 1), n, n + 2, 100 * n, 100 * n + 64,
                       0.25f * float(n), "/shows/" + std::to_string(n) + ".ild"});
  return show;
}

// The show's order as the first frames of its entries.
std::vector<int> Order(const ShowState& show) {
  std::vector<int> order;
  for (const ShowItem& item : EntriesOf(show)) order.push_back(item.FirstFrame);
  return order;
}

TEST(ShowEdits, TakingAnySetKeepsTheOthersInOrderAndPuttingItBackRestoresTheShow) {
  struct Case {
    std::vector<int> numbers;
    std::vector<int> left;
  };
  for (const Case& c : {Case{{1}, {2, 3, 4, 5}}, Case{{5}, {1, 2, 3, 4}}, Case{{2, 4}, {1, 3, 5}},
                        Case{{1, 2, 3, 4, 5}, {}}, Case{{3, 4}, {1, 2, 5}}}) {
    SCOPED_TRACE(::testing::PrintToString(c.numbers));
    ShowState show = ShowOf(5);
    const ShowState before = show;
    const std::vector<NumberedEntry> taken = TakeEntries(show, c.numbers);
    EXPECT_EQ(Order(show), c.left);
    EXPECT_EQ(NumbersOf(taken), c.numbers);
    EXPECT_EQ(show.TimelineMax, before.TimelineMax);  // as after removing the last entry
    // The taken entries carry their old numbers, so putting them back needs no other record of
    // where they stood, even for a split set such as 2 and 4.
    ASSERT_TRUE(PutEntries(show, taken).ok());
    EXPECT_EQ(EncodeProject(show), EncodeProject(before));
  }
}

TEST(ShowEdits, NumbersOutsideTheShowOrOutOfOrderTakeNothing) {
  // Numbers must rise strictly and lie in 1 to 5. One bad number refuses the whole request: {1, 6}
  // does not take entry 1.
  for (const std::vector<int>& numbers : {std::vector<int>{}, {0}, {6}, {3, 2}, {2, 2}, {1, 6}}) {
    SCOPED_TRACE(::testing::PrintToString(numbers));
    ShowState show = ShowOf(5);
    EXPECT_TRUE(TakeEntries(show, numbers).empty());
    EXPECT_EQ(Order(show), (std::vector<int>{1, 2, 3, 4, 5}));
  }
}

TEST(ShowEdits, PuttingInsertsAtTheNumbersAndSetsTheRangeAsAnAdditionDoes) {
  ShowState show = ShowOf(4);
  const std::vector<ShowItem> copies = EntriesOf(show, std::vector<int>{1, 2});
  // RunOf numbers the two copies 3 and 4, which pushes the old entries 3 and 4 to 5 and 6. Six
  // entries give a range of 6 / 5 = 1.
  ASSERT_TRUE(PutEntries(show, RunOf(copies, 3)).ok());
  EXPECT_EQ(Order(show), (std::vector<int>{1, 2, 1, 2, 3, 4}));
  EXPECT_EQ(show.ShowItems[3], show.ShowItems[1]);  // every field, offsets and duration too
  EXPECT_EQ(show.TimelineMax, 1);
  ASSERT_TRUE(PutEntries(show, RunOf(copies, 7)).ok());  // at the end
  EXPECT_EQ(Order(show), (std::vector<int>{1, 2, 1, 2, 3, 4, 1, 2}));
  // A gap is refused.
  EXPECT_FALSE(PutEntries(show, RunOf(copies, 10)).ok());
  // With eight entries the next free number is 9, so a run from 10 would leave slot 9 unfilled;
  // the count shows that nothing was added.
  EXPECT_EQ(show.ShowCount, 8);
}

TEST(ShowEdits, TheShowNeverPassesItsTwoHundredFiftyFiveEntries) {
  struct Case {
    int count;
    std::size_t adding;
    bool fits;
  };
  // The limit is on the sum, and a run goes in whole or not at all: 253 + 2 = 255 fits, while 254
  // + 2 adds neither entry although one place is free.
  for (const Case& c : {Case{253, 2, true}, Case{254, 2, false}, Case{255, 1, false},
                        Case{0, 255, true}, Case{0, 256, false}}) {
    SCOPED_TRACE(std::to_string(c.count) + " + " + std::to_string(c.adding));
    ShowState show = ShowOf(c.count);
    // Slot 0 of the table is unused, so the sample entry comes from slot 1.
    const std::vector<ShowItem> items(c.adding, ShowOf(1).ShowItems[1]);
    const Status put = PutEntries(show, RunOf(items, 1));
    EXPECT_EQ(put.ok(), c.fits);
    EXPECT_EQ(show.ShowCount, c.fits ? c.count + int(c.adding) : c.count);
    if (!c.fits) {
      EXPECT_EQ(put.message(),
                "The show holds " + std::to_string(c.count) +
                    " entries and can hold at most 255: " + std::to_string(c.adding) +
                    (c.adding == 1 ? " more does" : " more do") + " not fit.");
      EXPECT_EQ(put.message(), CheckRoomFor(show, c.adding).message());
    }
  }
}

TEST(ShowEdits, MovingKeepsEveryFieldAndMovingBackRestoresTheBytes) {
  struct Case {
    const char* what;
    std::vector<int> from;
    std::vector<int> to;
    std::vector<int> order;
  };
  const std::vector<int> one{3}, twoFour{2, 4};
  // NumbersMovedBefore takes a number from 1 to count + 1, the last meaning the end, and returns
  // where the entries land: {2, 4} before 6 gives {4, 5}. NumbersMovedBy shifts each number
  // separately, so {2, 4} by 1 gives {3, 5} and the gap between them stays.
  for (const Case& c : {
           Case{"one before the first", one, NumbersMovedBefore(one, 1), {3, 1, 2, 4, 5}},
           Case{"one to the end", one, NumbersMovedBefore(one, 6), {1, 2, 4, 5, 3}},
           Case{"one before itself", one, NumbersMovedBefore(one, 3), {1, 2, 3, 4, 5}},
           Case{"two as a run before 1", twoFour, NumbersMovedBefore(twoFour, 1), {2, 4, 1, 3, 5}},
           Case{
               "two as a run to the end", twoFour, NumbersMovedBefore(twoFour, 6), {1, 3, 5, 2, 4}},
           Case{"each one later", twoFour, NumbersMovedBy(twoFour, 1, 5), {1, 3, 2, 5, 4}},
           Case{"each one earlier", twoFour, NumbersMovedBy(twoFour, -1, 5), {2, 1, 4, 3, 5}},
       }) {
    SCOPED_TRACE(c.what);
    ShowState show = ShowOf(5);
    const ShowState before = show;
    ASSERT_TRUE(MoveEntries(show, c.from, c.to));
    EXPECT_EQ(Order(show), c.order);
    for (std::size_t k = 0; k < c.from.size(); ++k)
      EXPECT_EQ(show.ShowItems[std::size_t(c.to[k])], before.ShowItems[std::size_t(c.from[k])]);
    EXPECT_EQ(show.TimelineMax, before.TimelineMax);
    // Swapping the two lists is the exact inverse, because entry from[k] always lands at to[k].
    ASSERT_TRUE(MoveEntries(show, c.to, c.from));
    EXPECT_EQ(EncodeProject(show), EncodeProject(before));
  }
  // Past either end nothing moves.
  EXPECT_TRUE(NumbersMovedBy(std::vector<int>{1, 3}, -1, 5).empty());
  EXPECT_TRUE(NumbersMovedBy(std::vector<int>{5}, 1, 5).empty());
}

TEST(ShowEdits, SetEntriesReplacesTheShowFromItsFirstPage) {
  ShowState show = ShowOf(12);
  // Twelve entries allow positions 0 to 2; a show of three allows only 0, so the old position must
  // not survive.
  show.TimelineValue = 2;
  const std::vector<ShowItem> three = EntriesOf(ShowOf(3));
  SetEntries(show, three);
  EXPECT_EQ(Order(show), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(show.TimelineValue, 0);
  EXPECT_EQ(show.TimelineMax, 0);
  EXPECT_EQ(show.ShowItems[4].FirstFrame, 4);  // slots above the count keep what they held
  SetEntries(show, {});
  EXPECT_EQ(show.ShowCount, 0);
}

TEST(ShowEdits, ClicksShiftClicksAndCtrlClicksSelect) {
  struct Step {
    int entry;
    SelectHow how;
    std::vector<int> selected;
  };
  EntrySelection selection;
  // A run reaches from the last entry clicked without Shift, and replaces the selection. The runs
  // to 6 and to 1 both start at 3. The toggle that removes 2 still makes 2 the start, so the run
  // to 4 selects 2, 3 and 4.
  for (const Step& s :
       {Step{3, SelectHow::Only, {3}}, Step{6, SelectHow::Run, {3, 4, 5, 6}},
        Step{1, SelectHow::Run, {1, 2, 3}}, Step{5, SelectHow::Toggle, {1, 2, 3, 5}},
        Step{2, SelectHow::Toggle, {1, 3, 5}}, Step{4, SelectHow::Run, {2, 3, 4}},
        Step{4, SelectHow::Only, {4}}}) {
    SelectEntry(selection, s.entry, s.how);
    EXPECT_EQ(selection.entries, s.selected) << s.entry;
  }
  // The numbers come in unsorted and are kept in rising order; 7 itself is still within a show of
  // seven.
  SelectEntries(selection, std::vector<int>{9, 2, 7});
  KeepSelectionWithin(selection, 7);
  EXPECT_EQ(selection.entries, (std::vector<int>{2, 7}));
  EXPECT_TRUE(IsSelected(selection, 7));
  EXPECT_FALSE(IsSelected(selection, 9));
}

TEST(ShowEdits, TheScrollPositionBringsAnEntryOnView) {
  ShowState show = ShowOf(40);  // range 0..8
  struct Case {
    int position;
    int entry;
    int slots;
    int expected;
  };
  // The view moves no further than it must. With ten slots, position p shows entries 5p + 1 to 5p
  // + 10: entry 17 from position 0 needs position 2 (11 to 20), and entry 20 from position 4 needs
  // 3 (16 to 25).
  for (const Case& c :
       {Case{0, 10, 10, 0}, Case{0, 11, 10, 1}, Case{0, 17, 10, 2}, Case{4, 20, 10, 3},
        Case{4, 21, 10, 4}, Case{4, 3, 10, 0}, Case{0, 40, 10, 6}, Case{8, 40, 10, 7},
        Case{0, 21, 20, 1}, Case{3, 12, 20, 1}}) {
    SCOPED_TRACE(std::to_string(c.entry) + " from " + std::to_string(c.position));
    show.TimelineSlots = c.slots;  // ten slots move by fives, twenty by tens
    // The step depends on the slot count, so the range is set again after changing it and before
    // the position is chosen.
    SetTimelineRange(show);
    show.TimelineValue = c.position;
    EXPECT_EQ(ScrollPositionShowing(show, c.entry), c.expected);
  }
}

}  // namespace
}  // namespace vmb
