#pragma once

#include <string>
#include <vector>

#include "base/Text.h"
#include "ilda/Canvas.h"
#include "ilda/Palette.h"
#include "show/ShowList.h"

namespace vmb {

// The whole show at a glance: each entry's playing time, which sets its share of the bar, and
// the entries on view in the slots.
struct ShowOverview {
  std::vector<double> durations;  // entry n at n - 1
  int firstOnView = 1;            // the entry number of the first slot
  int lastOnView = 0;             // the last entry on view; below firstOnView when none is
  int step = 5;                   // HScroll1's step in entries
  int max = 0;                    // HScroll1's Max
};

// The pixels [left, right) of an entry's block on a bar `width` pixels wide.
struct BarSpan {
  int left = 0;
  int right = 0;
};

// The timeline panel's controls as the core sees them; slots are numbered from 0 at the left.
class TimelineView {
 public:
  virtual ~TimelineView() = default;
  virtual void SetFileNumberText(int slot, const std::string& text) = 0;    // LblFileNumber(k)
  virtual Canvas& PicFileBox(int slot) = 0;                                 // PicFile(k)
  virtual void SetNameText(int slot, const std::string& text) = 0;          // LblName2(k)
  virtual void SetPlayPropertyText(int slot, const std::string& text) = 0;  // LblPlayProperty(k)
  // Marks the slot whose entry is selected for the edits (delete, move, copy).
  virtual void SetSlotSelected(int slot, bool selected) = 0;
  virtual void SetTotalTimeText(const std::string& text) = 0;  // LblTotalTime
  // The whole show's playing time beside the page's: LblShowTime.
  virtual void SetShowTimeText(const std::string& text) = 0;
  // The bar of the whole show above the slots.
  virtual void SetShowOverview(const ShowOverview& overview) = 0;
  // The system's button-face colour, the background of a slot without an entry.
  virtual Rgb ButtonFace() const = 0;
};

// The entry number that slot `slot` shows at scroll position `position`, with the strip moving
// `step` entries a position.
int TimelineEntryNumber(int slot, int position, int step);

// How many slots `cellWidth` pixels wide, `gap` apart, fit a strip of `width` pixels: never
// fewer than ten.
int TimelineSlotsThatFit(int width, int cellWidth, int gap);

// The panel now shows `count` slots: the first entry on view stays on view, in the page that
// the new step reaches, and the scroll range follows.
void SetTimelineSlots(ShowState& show, int count);

// The bar's view of the show at its scroll position.
ShowOverview OverviewOf(const ShowState& show);
// Entry `entry`'s block: the bar is shared by the entries' playing times (equally when the show
// plays for no time at all); a block is at least one pixel wide.
BarSpan OverviewSpan(const ShowOverview& overview, int entry, int width);
// Every entry's block as OverviewSpan gives it, entry n at n - 1, in time linear in the entries.
std::vector<BarSpan> OverviewSpans(const ShowOverview& overview, int width);
// The entry whose block holds pixel `x`; 0 when the show is empty.
int OverviewEntryAt(const ShowOverview& overview, int x, int width);
// The scroll position a click at pixel `x` moves to: the page that shows the entry there.
int OverviewPositionAt(const ShowOverview& overview, int x, int width);

// The entry slot `slot` shows at the show's scroll position, or 0 when the slot is empty.
int EntryInSlot(const ShowState& show, int slot);

// The speed and duration line of a slot: " 9K,dur: 1.25 Sec".
std::string PlayPropertyText(const ShowItem& item, const DecimalFormat& format);

// The files of the entries on view and their folders, which the timeline follows: a slot's name
// and thumbnail show whether its file is there and what it holds.
std::vector<std::string> PathsOnView(const ShowState& show);

// Where entry `number` (1 to ShowCount + 1, the latter for an addition) starts in the show, in
// seconds: the sum of the playing times of the entries before it.
double EntryStart(const ShowState& show, int number);
// The playing time of the whole show: the durations of all its entries, where an addition would
// start.
double ShowPlayingTime(const ShowState& show);

// Marks the slots whose entries are selected: all a change of the selection alone redraws.
void RefreshSelectionMarks(const ShowState& show, TimelineView& view);

// Redraws the slots with their selection marks, the bar of the whole show, the page time for
// the show's scroll position
// (TimelineValue) and the whole show's time.
void RefreshTimeline(ShowState& show, TimelineView& view, const Palette& palette,
                     const DecimalFormat& format);

}  // namespace vmb
