/*
 * Works out which entries the timeline's slots show, paints them, and lays the whole show out as a
 * bar of blocks in proportion to playing time. EntryInSlot ties the scroll position to the
 * entries, and the marks, the paths and the painting go through it, with 0 standing for an empty
 * slot. The bar functions work on the copy of durations and scroll values that OverviewOf takes,
 * and share the pixel edges from BarEdges for both drawing and hit testing. RefreshTimeline
 * repaints all of it and sums PageTime anew.
 */
#include "show/Timeline.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/CellFit.h"
#include "ilda/FrameDrawing.h"
#include "show/ShowEdits.h"

namespace vmb {

// Slots count from 0 and entries from 1: at position 2 with step 5, slot 0 shows entry 11 and slot
// 3 entry 14.
int TimelineEntryNumber(int slot, int position, int step) {
  return slot + step * position + 1;
}

int TimelineSlotsThatFit(int width, int cellWidth, int gap) {
  return CellsThatFit(width, cellWidth, gap, kTimelineSlots, kMostTimelineSlots);
}

void SetTimelineSlots(ShowState& show, int count) {
  // Taken with the old step, before the slot count changes it. Position 4 at ten slots starts
  // after 20 entries; at twenty slots the step is 10, so position 2 still starts with entry 21. A
  // remainder rounds down to an earlier start.
  const long long first = (long long)show.TimelineValue * TimelineStep(show);
  show.TimelineSlots = std::clamp(count, kTimelineSlots, kMostTimelineSlots);
  show.TimelineValue = int(first / TimelineStep(show));
  SetTimelineRange(show);
}

int EntryInSlot(const ShowState& show, int slot) {
  if (slot < 0 || slot >= show.TimelineSlots) return 0;
  const int n = TimelineEntryNumber(slot, show.TimelineValue, TimelineStep(show));
  // ShowCount is used here as it stands, so the end of the table needs its own test.
  if (n < 1 || n > show.ShowCount || n >= kShowSlots) return 0;
  return n;
}

std::string PlayPropertyText(const ShowItem& item, const DecimalFormat& format) {
  return SignedText(item.Speed) + "K,dur: " + format.TwoDecimals(double(item.Duration)) + " Sec";
}

std::vector<std::string> PathsOnView(const ShowState& show) {
  std::vector<std::string> paths;
  for (int k = 0; k < show.TimelineSlots; ++k) {
    const int n = EntryInSlot(show, k);
    if (n == 0) continue;
    const std::string path = show.ShowItems[std::size_t(n)].Path();
    paths.push_back(path);
    // The file's folder follows its path, giving two strings for each filled slot, repeated when
    // entries share a file.
    paths.push_back(std::filesystem::path(path).parent_path().string());
  }
  return paths;
}

double EntryStart(const ShowState& show, int number) {
  // Entry 1 starts at 0, and a number past the end gives the time of the whole show.
  const int before = std::clamp(number - 1, 0, ShowEntries(show));
  double start = 0;
  for (int i = 1; i <= before; ++i) start += double(show.ShowItems[std::size_t(i)].Duration);
  return start;
}

double ShowPlayingTime(const ShowState& show) {
  // Asks for the start of the entry one past the last, so that the last one's duration counts too.
  return EntryStart(show, ShowEntries(show) + 1);
}

ShowOverview OverviewOf(const ShowState& show) {
  ShowOverview overview;
  const int entries = ShowEntries(show);
  for (int n = 1; n <= entries; ++n)
    overview.durations.push_back(double(show.ShowItems[std::size_t(n)].Duration));
  overview.step = TimelineStep(show);
  overview.max = show.TimelineMax;
  overview.firstOnView = TimelineEntryNumber(0, show.TimelineValue, overview.step);
  // In an empty show at position 0 this gives 0 against a first of 1, a range without entries.
  overview.lastOnView = std::min(entries, overview.firstOnView + show.TimelineSlots - 1);
  return overview;
}

namespace {

// An entry's share of the bar: its playing time; a damaged one (negative, not a number) none.
double BarWeight(double duration) {
  // One infinite or not-a-number duration would otherwise spoil the total and with it every edge.
  return std::isfinite(duration) && duration > 0 ? duration : 0;
}

// The bar's pixel at the start of each entry and one past the last (at its end), in one pass:
// entry n's start at n - 1.
std::vector<int> BarEdges(const ShowOverview& overview, int width) {
  double total = 0;
  for (const double duration : overview.durations) total += BarWeight(duration);
  const auto count = double(overview.durations.size());
  std::vector<int> edges;
  edges.reserve(overview.durations.size() + 1);
  double before = 0;
  for (std::size_t n = 0; n <= overview.durations.size(); ++n) {
    // Durations 10 and 30 on 200 pixels give edges 0, 50 and 200. When no entry has a usable
    // duration, the entries share the bar equally.
    const double share = total > 0 ? before / total : double(n) / count;
    edges.push_back(int(std::lround(share * width)));
    if (n < overview.durations.size()) before += BarWeight(overview.durations[n]);
  }
  return edges;
}

// Entry n's block (1-based) between its edges; at least one pixel wide, within the bar.
BarSpan SpanBetween(const std::vector<int>& edges, std::size_t n, int width) {
  // An entry too short for a pixel at the end of a 100-pixel bar has both edges at 100; it becomes
  // 99 to 100.
  const int left = std::min(edges[n - 1], width - 1);
  return {left, std::max(edges[n], left + 1)};
}

}  // namespace

std::vector<BarSpan> OverviewSpans(const ShowOverview& overview, int width) {
  const std::vector<int> edges = BarEdges(overview, width);
  std::vector<BarSpan> spans;
  spans.reserve(overview.durations.size());
  for (std::size_t n = 1; n <= overview.durations.size(); ++n)
    spans.push_back(SpanBetween(edges, n, width));
  return spans;
}

BarSpan OverviewSpan(const ShowOverview& overview, int entry, int width) {
  if (entry < 1 || entry > int(overview.durations.size())) return {};
  return SpanBetween(BarEdges(overview, width), std::size_t(entry), width);
}

int OverviewEntryAt(const ShowOverview& overview, int x, int width) {
  const int entries = int(overview.durations.size());
  if (entries == 0) return 0;
  const std::vector<int> edges = BarEdges(overview, width);
  // Moves on while the next entry starts at or before x: with edges 0, 50 and 200, x = 50 gives
  // entry 2. Left of the bar gives the first entry, right of it the last.
  int entry = 1;
  while (entry < entries && edges[std::size_t(entry)] <= x) ++entry;
  return entry;
}

int OverviewPositionAt(const ShowOverview& overview, int x, int width) {
  const int entry = OverviewEntryAt(overview, x, width);
  if (entry == 0) return 0;
  // Entry 14 at step 5 gives position 2, whose first slot shows entry 11.
  return std::clamp((entry - 1) / overview.step, 0, overview.max);
}

void RefreshSelectionMarks(const ShowState& show, TimelineView& view) {
  for (int k = 0; k < show.TimelineSlots; ++k) {
    const int n = EntryInSlot(show, k);
    view.SetSlotSelected(k, n != 0 && IsSelected(show.Selection, n));
  }
}

void RefreshTimeline(ShowState& show, TimelineView& view, const Palette& palette,
                     const DecimalFormat& format) {
  RefreshSelectionMarks(show, view);
  show.PageTime = 0;
  for (int k = 0; k < show.TimelineSlots; ++k) {
    // Empty slots get their number too, so this comes before the test for an entry.
    view.SetFileNumberText(
        k, std::to_string(TimelineEntryNumber(k, show.TimelineValue, TimelineStep(show))));
    const int n = EntryInSlot(show, k);
    Canvas& box = view.PicFileBox(k);
    if (n == 0) {
      box.Clear(view.ButtonFace());
      view.SetNameText(k, "");
      view.SetPlayPropertyText(k, "");
      continue;
    }
    const ShowItem& item = show.ShowItems[std::size_t(n)];
    const std::string path = item.Path();
    box.Clear(MakeRgb(0, 0, 0));
    // With an error code, a path that cannot be examined counts as not existing instead of
    // throwing.
    std::error_code error;
    // A file that is gone leaves the name empty and the thumbnail blank; the rest goes on.
    const bool exists = !path.empty() && std::filesystem::exists(path, error);
    view.SetNameText(k, exists ? FileNamePart(path) : std::string());
    view.SetPlayPropertyText(k, PlayPropertyText(item, format));
    // A folder exists as well, so its name is shown but nothing is drawn from it.
    if (exists && std::filesystem::is_regular_file(path, error))
      DrawTimelineFrame(path, item.FirstFrameOffset, box, palette);
    // Entries whose file is gone still count towards the page's time.
    show.PageTime += item.Duration;
  }
  view.SetTotalTimeText(format.TwoDecimals(double(show.PageTime)));
  view.SetShowTimeText(format.TwoDecimals(ShowPlayingTime(show)));
  view.SetShowOverview(OverviewOf(show));
}

}  // namespace vmb
