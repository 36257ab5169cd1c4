/*
 * Keeps the show as a fixed table of slots with a count beside it, and derives the timeline's
 * scroll range from that count. Removing and clearing lower the count but leave the slots filled,
 * so a walk has to stop at ShowEntries and not judge by what a slot holds. Edits raise Changed;
 * ClearShow lowers it.
 */
#include "show/ShowList.h"

#include <algorithm>

namespace vmb {

std::int64_t MarkedFrames(const ShowItem& item) {
  // Widened before subtracting, since two 32-bit numbers can differ by more than 32 bits hold;
  // frames 3 to 7 give 5.
  return std::int64_t(item.LastFrame) - item.FirstFrame + 1;
}

int ShowEntries(const ShowState& show) {
  return std::clamp<int>(show.ShowCount, 0, kMaxShowCount);
}

std::string ShowItem::Path() const {
  const auto end = FilePath.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : FilePath.substr(0, end + 1);
}

std::string FixedPath(const std::string& path) {
  std::string fixed = path.substr(0, kFilePathLength);
  fixed.resize(kFilePathLength, ' ');
  return fixed;
}

ShowItem MakeShowItem(const ShowItemValues& v) {
  ShowItem item;
  item.FilePath = FixedPath(v.file);
  item.Duration = v.duration;
  item.FrameRepeat = v.repeat;
  item.FirstFrame = v.firstFrame;
  item.LastFrame = v.lastFrame;
  item.FirstFrameOffset = v.firstFrameOffset;
  item.LastFrameOffset = v.lastFrameOffset;
  item.Speed = v.speed;
  return item;
}

bool AddShowItem(ShowState& show, const ShowItemValues& values) {
  // A negative count starts over at 0, so that the new entry lands in slot 1 and not outside the
  // table.
  if (show.ShowCount < 0) show.ShowCount = 0;
  if (show.ShowCount >= kMaxShowCount) return false;
  ++show.ShowCount;
  show.ShowItems[std::size_t(show.ShowCount)] = MakeShowItem(values);
  SetTimelineRange(show);
  show.ItemAdded = true;
  show.Changed = true;
  return true;
}

bool ReplaceShowItem(ShowState& show, int index, const ShowItemValues& values) {
  if (index < 1 || index >= kShowSlots) return false;
  ShowItem item = MakeShowItem(values);
  ShowItem& slot = show.ShowItems[std::size_t(index)];
  if (item == slot) return true;
  slot = std::move(item);
  show.Changed = true;
  return true;
}

bool RemoveLastShowItem(ShowState& show) {
  if (show.ShowCount <= 0) return false;
  --show.ShowCount;
  show.Changed = true;
  return true;
}

void ClearShow(ShowState& show) {
  show.ShowCount = 0;
  show.PageTime = 0;
  show.TimelineValue = 0;
  show.Changed = false;
}

int TimelineStepFor(int count) {
  // Held to at least 1 because the step is a divisor: a count of 1 would give 0.
  return std::max(1, count / 2);
}

int TimelineStep(const ShowState& show) {
  return TimelineStepFor(show.TimelineSlots);
}

void SetTimelineRange(ShowState& show) {
  // With ten slots the step is 5, so 12 entries give a Max of 2.
  show.TimelineMax = show.ShowCount > 0 ? show.ShowCount / TimelineStep(show) : 0;
  if (show.TimelineValue > show.TimelineMax) show.TimelineValue = show.TimelineMax;
}

}  // namespace vmb
