#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/Result.h"
#include "show/ShowList.h"

namespace vmb {

// Edits of the show beyond the additions, replacements and removal of the last entry: taking
// out any set of entries, putting entries in at any place, moving them and replacing the whole
// show. Entries are numbered from 1 in show order. Every edit keeps each entry's fields as they
// were (its frame offsets and duration included) and the show within its 255 entries.

// An entry and the number it has in the show.
struct NumberedEntry {
  int number = 0;
  ShowItem item;
  bool operator==(const NumberedEntry&) const = default;
};

// Entries 1 to ShowEntries of the show, in order.
std::vector<ShowItem> EntriesOf(const ShowState& show);
// The entries with the given numbers, in the order given; numbers outside the show are skipped.
std::vector<ShowItem> EntriesOf(const ShowState& show, std::span<const int> numbers);

// Numbers `first`, `first` + 1, ... for `items`, as one run.
std::vector<NumberedEntry> RunOf(std::span<const ShowItem> items, int first);

// The numbers of `entries`.
std::vector<int> NumbersOf(std::span<const NumberedEntry> entries);

// Takes the entries with the given numbers (ascending, each in the show) out of the show, the
// later ones moving up; gives them with the numbers they had. Like the removal of the last
// entry it leaves the timeline's scroll range as it is. Nothing is taken when a number is not
// in the show or the numbers do not ascend.
std::vector<NumberedEntry> TakeEntries(ShowState& show, std::span<const int> numbers);

// Why `adding` more entries do not fit into the show, or success when they do.
Status CheckRoomFor(const ShowState& show, std::size_t adding);

// Puts the entries into the show so that each gets its number, the later ones moving down: the
// inverse of TakeEntries. The numbers ascend and each lies within the show as it grows. Refused
// with the reason, the show unchanged, when they would take the show past its 255 entries or
// leave a gap. The scroll range then follows the count, as after an addition.
Status PutEntries(ShowState& show, std::span<const NumberedEntry> entries);

// The numbers the entries `numbers` (ascending) get when they are moved as one run in front of
// the entry that is now number `before` (ShowCount + 1: to the end).
std::vector<int> NumbersMovedBefore(std::span<const int> numbers, int before);
// The numbers the entries get when each moves `step` places (-1 earlier, +1 later); empty when
// one of them would leave the show.
std::vector<int> NumbersMovedBy(std::span<const int> numbers, int step, int count);

// Moves the entries `from` (ascending) so that they get the numbers `to` (ascending, as many):
// the others keep their order. False, the show unchanged, when the numbers do not fit the show.
bool MoveEntries(ShowState& show, std::span<const int> from, std::span<const int> to);

// Makes `entries` the whole show, as opening a project does: the count, the slots from 1, the
// timeline back at its first page with the range for the count. Slots above keep what they
// held. At most the show's 255 entries are taken.
void SetEntries(ShowState& show, std::span<const ShowItem> entries);

// The timeline's selected entries: a click selects one, Shift+click the run from the anchor
// (the entry last clicked without Shift), Ctrl+click adds or drops one.
enum class SelectHow { Only, Run, Toggle };
void SelectEntry(EntrySelection& selection, int entry, SelectHow how);
void SelectEntries(EntrySelection& selection, std::span<const int> entries);
// Drops the selected entries that are no longer in the show.
void KeepSelectionWithin(EntrySelection& selection, int count);
bool IsSelected(const EntrySelection& selection, int entry);

// The scroll position at which `entry` is on view in the timeline's slots: the current one when
// it is already, else the nearest that shows it, held to the scroll range.
int ScrollPositionShowing(const ShowState& show, int entry);

}  // namespace vmb
