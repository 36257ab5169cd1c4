/*
 * Edits the show's entries in place and keeps the selection that goes with them. TakeEntries and
 * PutEntries are opposites: the numbered entries one returns can be given to the other to restore
 * the order, and MoveEntries is one followed by the other. Both want strictly ascending numbers
 * and check everything before the first write, so a refusal leaves the show as it was. The
 * selection is kept sorted, because IsSelected searches it by halves.
 */
#include "show/ShowEdits.h"

#include <algorithm>

#include "show/Timeline.h"

namespace vmb {
namespace {

// Looks for a neighbour pair that does not rise, so 2, 2 fails as well as 3, 2; an empty list
// passes.
bool Ascending(std::span<const int> numbers) {
  return std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<int>()) ==
         numbers.end();
}

ShowItem& Slot(ShowState& show, int number) {
  return show.ShowItems[std::size_t(number)];
}

}  // namespace

std::vector<ShowItem> EntriesOf(const ShowState& show) {
  return {show.ShowItems.begin() + 1, show.ShowItems.begin() + 1 + ShowEntries(show)};
}

// Numbers outside the show are skipped; the result keeps the order in which they were given.
std::vector<ShowItem> EntriesOf(const ShowState& show, std::span<const int> numbers) {
  std::vector<ShowItem> items;
  for (int n : numbers)
    if (n >= 1 && n <= ShowEntries(show)) items.push_back(show.ShowItems[std::size_t(n)]);
  return items;
}

// The run's size before each push is the offset: three items from 4 get 4, 5 and 6.
std::vector<NumberedEntry> RunOf(std::span<const ShowItem> items, int first) {
  std::vector<NumberedEntry> run;
  for (const ShowItem& item : items) run.push_back({first + int(run.size()), item});
  return run;
}

std::vector<int> NumbersOf(std::span<const NumberedEntry> entries) {
  std::vector<int> numbers;
  for (const NumberedEntry& entry : entries) numbers.push_back(entry.number);
  return numbers;
}

// An empty result means nothing was taken. As the numbers ascend, checking the first and last
// covers those between. The timeline's range and position are left alone.
std::vector<NumberedEntry> TakeEntries(ShowState& show, std::span<const int> numbers) {
  const int count = ShowEntries(show);
  if (numbers.empty() || !Ascending(numbers) || numbers.front() < 1 || numbers.back() > count)
    return {};
  std::vector<NumberedEntry> taken;
  // Copied out first, since closing the gaps overwrites these slots.
  for (int n : numbers) taken.push_back({n, Slot(show, n)});
  // Each kept entry moves up by the number of taken ones before it.
  int to = numbers.front();
  std::size_t next = 0;
  // Taking 2 and 4 of five entries moves 3 to slot 2 and 5 to slot 3; slots 4 and 5 keep their old
  // contents beyond the new count.
  for (int from = numbers.front(); from <= count; ++from) {
    if (next < numbers.size() && numbers[next] == from) {
      ++next;
      continue;
    }
    Slot(show, to++) = Slot(show, from);
  }
  show.ShowCount = std::int16_t(count - int(numbers.size()));
  show.Changed = true;
  return taken;
}

Status CheckRoomFor(const ShowState& show, std::size_t adding) {
  const int count = ShowEntries(show);
  if (std::size_t(count) + adding <= std::size_t(kMaxShowCount)) return {};
  return Failure::Notice("The show holds " + std::to_string(count) +
                         " entries and can hold at most " + std::to_string(kMaxShowCount) + ": " +
                         std::to_string(adding) + (adding == 1 ? " more does" : " more do") +
                         " not fit.");
}

// The numbers are the places the entries have afterwards. Putting X at 2 and Y at 4 into A B C
// gives A X B C, then A X B Y C. A descending order would let a later insertion push an earlier
// entry off its number.
Status PutEntries(ShowState& show, std::span<const NumberedEntry> entries) {
  if (Status room = CheckRoomFor(show, entries.size()); !room) return room;
  const std::vector<int> numbers = NumbersOf(entries);
  const int count = ShowEntries(show);
  if (!Ascending(numbers)) return Failure{"Entries are put in the order of their numbers."};
  // The k-th entry (from 0) lands in a show that has grown to count + k entries.
  for (std::size_t k = 0; k < numbers.size(); ++k)
    if (numbers[k] < 1 || numbers[k] > count + int(k) + 1)
      return Failure{"Entries cannot be put at " + std::to_string(numbers[k]) + " in a show of " +
                     std::to_string(count + int(k)) + "."};
  int total = count;
  for (const NumberedEntry& entry : entries) {
    // Runs from the end down, so that each entry is copied before its slot is overwritten. The
    // room check keeps n + 1 within 255.
    for (int n = total; n >= entry.number; --n) Slot(show, n + 1) = Slot(show, n);
    Slot(show, entry.number) = entry.item;
    ++total;
  }
  show.ShowCount = std::int16_t(total);
  SetTimelineRange(show);
  show.Changed = true;
  return {};
}

// `before` counts in the show as it stands, so the moved entries ahead of it are subtracted:
// moving 2 and 5 before 7 gives 5 and 6.
std::vector<int> NumbersMovedBefore(std::span<const int> numbers, int before) {
  const auto earlier =
      std::count_if(numbers.begin(), numbers.end(), [&](int n) { return n < before; });
  const int first = before - int(earlier);
  std::vector<int> to;
  for (std::size_t k = 0; k < numbers.size(); ++k) to.push_back(first + int(k));
  return to;
}

// Expects ascending numbers, as only the two ends are checked. Gaps are kept: 3 and 5 moved by -1
// become 2 and 4. If either end would leave the show, the result is empty, which MoveEntries
// refuses.
std::vector<int> NumbersMovedBy(std::span<const int> numbers, int step, int count) {
  if (numbers.empty() || numbers.front() + step < 1 || numbers.back() + step > count) return {};
  std::vector<int> to;
  for (int n : numbers) to.push_back(n + step);
  return to;
}

bool MoveEntries(ShowState& show, std::span<const int> from, std::span<const int> to) {
  const int count = ShowEntries(show);
  // The targets are checked before anything is taken out. Ascending targets within the count also
  // satisfy the limits in PutEntries, so the taken entries find their places again.
  if (from.size() != to.size() || from.empty() || !Ascending(to) || to.front() < 1 ||
      to.back() > count)
    return false;
  const std::vector<NumberedEntry> taken = TakeEntries(show, from);
  if (taken.empty()) return false;
  std::vector<NumberedEntry> placed = taken;
  for (std::size_t k = 0; k < placed.size(); ++k) placed[k].number = to[k];
  const int range = show.TimelineMax;
  const Status put = PutEntries(show, placed);
  show.TimelineMax = range;  // the count is as before, and so is the range
  return put.ok();
}

void SetEntries(ShowState& show, std::span<const ShowItem> entries) {
  const std::size_t count = std::min<std::size_t>(entries.size(), kMaxShowCount);
  std::copy_n(entries.begin(), count, show.ShowItems.begin() + 1);
  show.ShowCount = std::int16_t(count);
  show.TimelineValue = 0;
  SetTimelineRange(show);
  show.Changed = true;
}

void SelectEntry(EntrySelection& selection, int entry, SelectHow how) {
  std::vector<int>& entries = selection.entries;
  switch (how) {
    case SelectHow::Only:
      entries = {entry};
      selection.anchor = entry;
      return;
    case SelectHow::Run: {
      // The anchor stays put, so the run turns around it: with anchor 5, entry 3 selects 3 to 5
      // and entry 8 then selects 5 to 8. An anchor of 0 means none, and the run starts at the
      // entry itself.
      const int from = selection.anchor > 0 ? selection.anchor : entry;
      entries.clear();
      for (int n = std::min(from, entry); n <= std::max(from, entry); ++n) entries.push_back(n);
      selection.anchor = from;
      return;
    }
    case SelectHow::Toggle: {
      // One search finds both the entry to remove and the place where inserting it keeps the list
      // sorted.
      const auto at = std::lower_bound(entries.begin(), entries.end(), entry);
      if (at != entries.end() && *at == entry)
        entries.erase(at);
      else
        entries.insert(at, entry);
      selection.anchor = entry;
      return;
    }
  }
}

void SelectEntries(EntrySelection& selection, std::span<const int> entries) {
  selection.entries.assign(entries.begin(), entries.end());
  std::sort(selection.entries.begin(), selection.entries.end());
  selection.anchor = selection.entries.empty() ? 0 : selection.entries.front();
}

void KeepSelectionWithin(EntrySelection& selection, int count) {
  std::erase_if(selection.entries, [count](int n) { return n < 1 || n > count; });
  // A dropped anchor makes the next run start at its own entry.
  if (selection.anchor > count) selection.anchor = 0;
}

bool IsSelected(const EntrySelection& selection, int entry) {
  return std::binary_search(selection.entries.begin(), selection.entries.end(), entry);
}

// Keeps the current position when the entry is already in view. An entry before the view rounds
// down to the step that holds it (entry 7 with step 5 gives 1); one after it rounds up, so that
// the last slot reaches it (entry 18 with 10 slots and step 5 gives 12 / 5 = 2).
int ScrollPositionShowing(const ShowState& show, int entry) {
  const int step = TimelineStep(show);
  int position = show.TimelineValue;
  if (entry < TimelineEntryNumber(0, position, step))
    position = (entry - 1) / step;
  else if (entry > TimelineEntryNumber(show.TimelineSlots - 1, position, step))
    position = (entry - show.TimelineSlots + step - 1) / step;
  return std::clamp(position, 0, std::max(0, show.TimelineMax));
}

}  // namespace vmb
