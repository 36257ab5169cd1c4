#pragma once

#include <string>
#include <vector>

#include "base/Text.h"
#include "ilda/Canvas.h"
#include "ilda/Palette.h"
#include "show/ShowList.h"

namespace vmb {

// Each step of HScroll1 moves the ten slots on by five entries.
inline constexpr int kTimelineStep = 5;

// The timeline panel's controls as the core sees them; slots are numbered 0..9 from the left.
class TimelineView {
 public:
  virtual ~TimelineView() = default;
  virtual void SetFileNumberText(int slot, const std::string& text) = 0;    // LblFileNumber(k)
  virtual Canvas& PicFileBox(int slot) = 0;                                 // PicFile(k)
  virtual void SetNameText(int slot, const std::string& text) = 0;          // LblName2(k)
  virtual void SetPlayPropertyText(int slot, const std::string& text) = 0;  // LblPlayProperty(k)
  virtual void SetTotalTimeText(const std::string& text) = 0;               // LblTotalTime
  // The whole show's playing time beside the page's: LblShowTime.
  virtual void SetShowTimeText(const std::string& text) = 0;
  // The system's button-face colour, the background of a slot without an entry.
  virtual Rgb ButtonFace() const = 0;
};

// The entry number that slot `slot` shows at scroll position `position`.
int TimelineEntryNumber(int slot, int position);

// The entry slot `slot` shows at the show's scroll position, or 0 when the slot is empty.
int EntryInSlot(const ShowState& show, int slot);

// The speed and duration line of a slot: " 9K,dur: 1.25 Sec".
std::string PlayPropertyText(const ShowItem& item, const DecimalFormat& format);

// The files of the entries on view and their folders, which the timeline follows: a slot's name
// and thumbnail show whether its file is there and what it holds.
std::vector<std::string> PathsOnView(const ShowState& show);

// The playing time of the whole show: the durations of all its entries.
double ShowPlayingTime(const ShowState& show);

// Redraws the ten slots, the page time for the show's scroll position (TimelineValue) and the
// whole show's time.
void RefreshTimeline(ShowState& show, TimelineView& view, const Palette& palette,
                     const DecimalFormat& format);

}  // namespace vmb
