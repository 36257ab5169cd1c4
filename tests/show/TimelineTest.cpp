/*
 * Draws a show's entries into a recording view and checks what each slot received, then tests the
 * arithmetic behind it: which entry a slot shows, how many slots fit, when an entry starts and how
 * the overview bar is shared. The scroll position moves the view by half the slots, so with ten
 * slots position 1 begins at entry 6. A refresh reads thumbnails from real ILDA files and writes
 * the time on view back to PageTime. The later tests call the calculations alone and need no
 * files.
 */
#include "show/Timeline.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb::test {
namespace {

constexpr Rgb kButtonFace = MakeRgb(0xF0, 0xF0, 0xF0);

// Slots are reached through at(), so a slot number outside the ten throws instead of writing
// elsewhere. The times start as "unset", which tells a label never written from one written empty.
class RecordingTimeline : public TimelineView {
 public:
  void SetFileNumberText(int slot, const std::string& text) override { numbers.at(slot) = text; }
  Canvas& PicFileBox(int slot) override { return boxes.at(slot); }
  void SetNameText(int slot, const std::string& text) override { names.at(slot) = text; }
  void SetPlayPropertyText(int slot, const std::string& text) override {
    properties.at(slot) = text;
  }
  void SetSlotSelected(int slot, bool on) override { selected.at(slot) = on; }
  void SetTotalTimeText(const std::string& text) override { total = text; }
  void SetShowTimeText(const std::string& text) override { showTime = text; }
  void SetShowOverview(const ShowOverview& shown) override { overview = shown; }
  Rgb ButtonFace() const override { return kButtonFace; }

  std::array<std::string, kTimelineSlots> numbers, names, properties;
  std::array<RecordingCanvas, kTimelineSlots> boxes;
  std::array<bool, kTimelineSlots> selected{};
  std::string total = "unset";
  std::string showTime = "unset";
  ShowOverview overview;
};

// A comma as the decimal separator shows that the labels go through the given format.
class CommaFormat : public DecimalFormat {
 public:
  std::string TwoDecimals(double value) const override {
    // Turns 15.75 into 15,75. A label formatted without the given format would keep its point and
    // fail.
    std::string text = PlainDecimalFormat().TwoDecimals(value);
    for (char& c : text)
      if (c == '.') c = ',';
    return text;
  }
};

ShowItemValues Entry(const std::string& file, std::uint8_t speed, float duration,
                     std::int32_t offset = 1) {
  // One frame, played once, with both offsets equal; tests vary only what a slot displays.
  return {speed, 1, 1, 1, offset, offset, duration, file};
}

class TimelineTest : public testing::Test {
 protected:
  TimelineTest() {
    palette.PreviewPalette[1] = MakeRgb(255, 0, 0);
    // The clip has two sections of different size, so the number of lines drawn tells which one
    // was read.
    file = IldaBuilder().FrameOf(0, 3).FrameOf(0, 5).End().WriteTo(dir / "clip.ild");
  }
  void Refresh() { RefreshTimeline(show, view, palette, format); }

  TempDir dir;
  std::string file;
  ShowState show;
  RecordingTimeline view;
  Palette palette;
  CommaFormat format;
};

TEST_F(TimelineTest, AnEmptyShowShowsTenNumberedEmptySlots) {
  Refresh();
  for (int k = 0; k < kTimelineSlots; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(view.numbers[k], std::to_string(k + 1));
    EXPECT_EQ(view.boxes[k].clears, 1);
    // An empty slot has the colour of a button; a slot with an entry is black, even when its
    // picture cannot be drawn.
    EXPECT_EQ(view.boxes[k].background, kButtonFace);
    EXPECT_EQ(view.names[k], "");
    EXPECT_EQ(view.properties[k], "");
  }
  EXPECT_EQ(view.total, "0,00");
  EXPECT_EQ(show.PageTime, 0.0f);
}

TEST_F(TimelineTest, TwelveEntriesAtPositionOneShowSixToFifteen) {
  for (int i = 1; i <= 12; ++i) AddShowItem(show, Entry(file, std::uint8_t(i), float(i) * 0.25f));
  show.TimelineValue = 1;
  Refresh();
  float expected = 0;
  for (int k = 0; k < kTimelineSlots; ++k) {
    const int n = k + 6;
    SCOPED_TRACE(n);
    EXPECT_EQ(view.numbers[k], std::to_string(n));
    if (n > 12) {
      EXPECT_EQ(view.boxes[k].background, kButtonFace);
      EXPECT_TRUE(view.boxes[k].lines.empty());
      EXPECT_EQ(view.names[k], "");
      EXPECT_EQ(view.properties[k], "");
      continue;
    }
    // Adds in slot order, starting at entry 6. Quarters are exact in binary, so the sum can be
    // compared for equality: (6 + ... + 12) * 0.25 = 15.75.
    expected += float(n) * 0.25f;
    EXPECT_EQ(view.boxes[k].background, MakeRgb(0, 0, 0));
    EXPECT_FALSE(view.boxes[k].lines.empty());
    EXPECT_EQ(view.names[k], "clip.ild");
    // SignedText keeps the place of the sign, so a speed of 9 reads " 9K" with a blank in front.
    EXPECT_EQ(view.properties[k],
              SignedText(n) + "K,dur: " + format.TwoDecimals(n * 0.25) + " Sec");
  }
  EXPECT_EQ(show.PageTime, expected);  // entries 6 to 12 only
  EXPECT_EQ(view.total, "15,75");
}

TEST_F(TimelineTest, SelectedEntriesOnViewAreMarkedAndOthersNot) {
  for (int i = 1; i <= 12; ++i) AddShowItem(show, Entry(file, 9, 0.5f));
  show.Selection.entries = {2, 7, 12, 13};  // 13 lies past the show
  show.TimelineValue = 1;
  Refresh();
  for (int k = 0; k < kTimelineSlots; ++k) {
    SCOPED_TRACE(k);
    // Slot k shows entry k + 6. Entry 2 lies before the page. Slot 7 would show entry 13, which is
    // selected but does not exist, and must stay unmarked.
    EXPECT_EQ(view.selected[k], k == 1 || k == 6);  // entries 7 and 12
  }
}

TEST_F(TimelineTest, TheThumbnailIsTheSectionAtTheFirstFrameOffset) {
  AddShowItem(show, Entry(file, 9, 1.25f, 1));
  // Offsets count from 1 and the first section takes 32 + 3 * 8 = 56 bytes, which puts the next
  // one at 57.
  AddShowItem(show, Entry(file, 9, 1.25f, 57));  // the second section: five points
  Refresh();
  EXPECT_EQ(view.properties[0], " 9K,dur: 1,25 Sec");
  EXPECT_EQ(view.boxes[0].lines.size(), 3u);
  EXPECT_EQ(view.boxes[1].lines.size(), 5u);
}

TEST_F(TimelineTest, RemovingTheLastEntryEmptiesItsSlotAndLowersThePageTime) {
  AddShowItem(show, Entry(file, 9, 1.5f));
  AddShowItem(show, Entry(file, 9, 2.0f));
  Refresh();
  EXPECT_EQ(view.total, "3,50");
  ASSERT_TRUE(RemoveLastShowItem(show));
  Refresh();
  EXPECT_EQ(view.total, "1,50");
  EXPECT_EQ(view.names[1], "");
  EXPECT_EQ(view.boxes[1].background, kButtonFace);
  EXPECT_EQ(show.TimelineMax, 0);
}

TEST_F(TimelineTest, AnEntryWhoseFileIsGoneShowsAnEmptyNameAndABlankThumbnail) {
  const std::string gone = (dir / "gone.ild").string();
  std::filesystem::copy_file(file, gone);
  AddShowItem(show, Entry(gone, 9, 1.0f));
  AddShowItem(show, Entry(file, 12, 2.0f));
  // The file goes only after the entry is made, as when a show is opened later. Speed and time
  // come from the entry itself and are still shown and counted; the name and the picture depend on
  // the file.
  std::filesystem::remove(gone);
  Refresh();
  EXPECT_EQ(view.names[0], "");
  EXPECT_EQ(view.properties[0], " 9K,dur: 1,00 Sec");
  EXPECT_EQ(view.boxes[0].background, MakeRgb(0, 0, 0));
  EXPECT_TRUE(view.boxes[0].lines.empty());
  EXPECT_EQ(view.names[1], "clip.ild");
  EXPECT_FALSE(view.boxes[1].lines.empty());
  EXPECT_EQ(view.total, "3,00");
}

TEST_F(TimelineTest, SlotsMapToEntriesByFivesAndNeverPastTheTable) {
  for (int i = 0; i < kMaxShowCount; ++i) AddShowItem(show, Entry(file, 9, 0));
  struct Case {
    int position, slot, entry;
  };
  // The entry is position * 5 + slot + 1, or 0 when there is none. Position 50 reaches 255 in slot
  // 4, so slot 5 is already past the table, as is all of position 51. Slots -1 and 10 lie outside
  // the ten on view.
  for (const Case& c : {Case{0, 0, 1}, Case{0, 9, 10}, Case{1, 0, 6}, Case{50, 4, 255},
                        Case{50, 5, 0}, Case{51, 0, 0}, Case{0, 10, 0}, Case{0, -1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.position << " " << c.slot);
    show.TimelineValue = c.position;
    EXPECT_EQ(EntryInSlot(show, c.slot), c.entry);
  }
  show.TimelineValue = 51;
  Refresh();
  // The label is plain arithmetic, 51 * 5 + 10, and is written even where no entry can exist.
  EXPECT_EQ(view.numbers[9], "265");
  EXPECT_EQ(view.names[9], "");
}

TEST(TimelineSlotsThatFit, TakesAsManySlotsAsTheStripHoldsAndNeverFewerThanTen) {
  struct Case {
    int width, slots;
  };
  // Slots of 92 pixels, 6 apart: ten fill 974.
  for (const Case& c : {Case{974, 10}, Case{200, 10}, Case{1071, 10}, Case{1072, 11},
                        Case{1954, 20}, Case{1000000, kMostTimelineSlots}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(TimelineSlotsThatFit(c.width, 92, 6), c.slots);
  }
}

TEST(SetTimelineSlots, KeepsTheFirstEntryOnViewAndStepsByHalfTheSlots) {
  ShowState show;
  for (int i = 0; i < 100; ++i) AddShowItem(show, Entry("/a.ild", 9, 1.0f));
  show.TimelineValue = 9;  // entries 46 to 55
  SetTimelineSlots(show, 20);
  EXPECT_EQ(TimelineStep(show), 10);
  // The old first entry, 46, decides the new position: 45 / 10 is cut to 4.
  EXPECT_EQ(show.TimelineValue, 4);  // entries 41 to 60: 46 stays on view
  EXPECT_EQ(show.TimelineMax, 10);
  EXPECT_EQ(EntryInSlot(show, 19), 60);
  SetTimelineSlots(show, 10);
  // Going back starts from entry 41, not 46, so 40 / 5 gives 8 and the earlier 9 is not restored.
  EXPECT_EQ(show.TimelineValue, 8);
  EXPECT_EQ(show.TimelineMax, 20);
  EXPECT_EQ(EntryInSlot(show, 0), 41);
  EXPECT_EQ(EntryInSlot(show, 10), 0);
}

TEST(ShowTime, AnEntryStartsWhereTheEntriesBeforeItEndAndTheShowLastsUntilAnAddition) {
  ShowState show;
  for (const float duration : {1.5f, 0.25f, 2.0f})
    ASSERT_TRUE(AddShowItem(show, Entry("/a.ild", 9, duration)));
  struct Case {
    int number;
    double start;
  };
  // A start is the sum of the durations before it: entry 3 begins at 1.5 + 0.25 = 1.75. Any number
  // past the last entry gives the end of the show, where an added entry would begin.
  for (const Case& c : {Case{1, 0.0}, Case{2, 1.5}, Case{3, 1.75}, Case{4, 3.75}, Case{9, 3.75}}) {
    SCOPED_TRACE(c.number);
    EXPECT_DOUBLE_EQ(EntryStart(show, c.number), c.start);
  }
  EXPECT_DOUBLE_EQ(ShowPlayingTime(show), 3.75);
  EXPECT_DOUBLE_EQ(ShowPlayingTime(ShowState{}), 0.0);
}

TEST(ShowOverview, SharesTheBarByPlayingTimeAndFindsThePageOfAClick) {
  ShowState show;
  for (const float duration :
       {1.0f, 1.0f, 2.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
    AddShowItem(show, Entry("/a.ild", 9, duration));
  show.TimelineValue = 1;
  const ShowOverview overview = OverviewOf(show);
  EXPECT_EQ(overview.durations.size(), 12u);
  EXPECT_EQ(overview.firstOnView, 6);
  // Ten slots from entry 6 would reach 15; the page is cut to the twelve entries there are.
  EXPECT_EQ(overview.lastOnView, 12);
  EXPECT_EQ(overview.max, 2);
  struct Case {
    int entry, left, right;
  };
  // 8 seconds on 80 pixels: ten pixels a second; an entry of no time still gets one.
  for (const Case& c : {Case{1, 0, 10}, Case{2, 10, 20}, Case{3, 20, 40}, Case{4, 40, 41},
                        Case{5, 40, 80}, Case{12, 79, 80}}) {
    SCOPED_TRACE(c.entry);
    const BarSpan span = OverviewSpan(overview, c.entry, 80);
    EXPECT_EQ(span.left, c.left);
    EXPECT_EQ(span.right, c.right);
    // All the blocks at once, as the bar draws them, are the same.
    const BarSpan drawn = OverviewSpans(overview, 80)[std::size_t(c.entry - 1)];
    EXPECT_EQ(drawn.left, c.left);
    EXPECT_EQ(drawn.right, c.right);
  }
  EXPECT_EQ(OverviewSpans(overview, 80).size(), 12u);
  EXPECT_EQ(OverviewEntryAt(overview, 0, 80), 1);
  EXPECT_EQ(OverviewEntryAt(overview, 25, 80), 3);
  // A click goes by time, not by the widened blocks: pixel 79 is within entry 5, although entry 12
  // is drawn there as well.
  EXPECT_EQ(OverviewEntryAt(overview, 79, 80), 5);
  EXPECT_EQ(OverviewPositionAt(overview, 5, 80), 0);
  // Pixel 60 is second 6, inside entry 5, and (5 - 1) / 5 gives position 0.
  EXPECT_EQ(OverviewPositionAt(overview, 60, 80), 0);  // entry 5 is on the first page
}

TEST(ShowOverview, AShowOfNoPlayingTimeSharesTheBarEqually) {
  ShowState show;
  for (int i = 0; i < 4; ++i) AddShowItem(show, Entry("/a.ild", 9, 0.0f));
  show.ShowItems[2].Duration = -5.0f;  // as a damaged project may hold
  const ShowOverview overview = OverviewOf(show);
  // With no positive time to share, each of the four entries gets 100 / 4 = 25 pixels. The
  // negative duration neither shifts nor shrinks a block, so entry 3 covers 50 to 75.
  EXPECT_EQ(OverviewSpan(overview, 3, 100).left, 50);
  EXPECT_EQ(OverviewSpan(overview, 3, 100).right, 75);
  EXPECT_EQ(OverviewSpans(overview, 100)[2].left, 50);
  EXPECT_EQ(OverviewSpans(overview, 100)[3].right, 100);
  EXPECT_TRUE(OverviewSpans(ShowOverview{}, 100).empty());
  EXPECT_EQ(OverviewEntryAt(overview, 99, 100), 4);
  // Entry 0 means none, which is all an empty show can answer.
  EXPECT_EQ(OverviewEntryAt(ShowOverview{}, 10, 100), 0);
}

}  // namespace
}  // namespace vmb::test
