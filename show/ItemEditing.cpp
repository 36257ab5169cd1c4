/*
 * Carries values between the show list and the working fields of the item dialog. BeginEdit or
 * BeginAddition chooses the file, LoadItemValues prepares marks, speed and repeat, and StoreItem,
 * CancelItem or RestoreItemValues finishes. EditMode decides whether an entry is read and replaced
 * or a new one appended.
 */
#include "show/ItemEditing.h"

#include <algorithm>

#include "base/Text.h"
#include "show/Timeline.h"

namespace vmb {

int BeginEdit(ShowState& show, int slot) {
  const int n = EntryInSlot(show, slot);
  if (n == 0) return 0;
  show.EditIndex = std::int16_t(n);
  show.ItemFile = show.ShowItems[std::size_t(n)].Path();
  show.EditMode = true;
  return n;
}

void EndEdit(ShowState& show) {
  show.EditMode = false;
}

Status CheckEntryPath(const std::string& path) {
  // A path of exactly kFilePathLength bytes still fits.
  if (path.size() > kFilePathLength)
    return Failure{"The path of " + FileNamePart(path) + " is too long for a show entry: it has " +
                   std::to_string(path.size()) + " bytes, and an entry holds at most " +
                   std::to_string(kFilePathLength) + "."};
  // The entry fills its path up with blanks and every reader drops the blanks at its end.
  if (!path.empty() && path.back() == ' ')
    return Failure{"The path of \"" + FileNamePart(path) +
                   "\" ends in a blank, which a show entry cannot keep: the entry fills its path "
                   "up with blanks and drops those at its end, so it would name another file."};
  return {};
}

std::string ShowFullMessage(const ShowState& show) {
  return "The show is full: it holds " + std::to_string(show.ShowCount) +
         " entries, and entries are added only up to " + std::to_string(kMostEntriesAdded) + ".";
}

Result<bool> BeginAddition(ShowState& show, const std::string& file) {
  if (Status fits = CheckEntryPath(file); !fits) return fits.failure();
  show.ItemFile = file;
  // With 253 entries one more may be added; with 254 the answer is false, though ItemFile has
  // already changed.
  return show.ShowCount <= kMaxCountForAddition;
}

bool LoadItemValues(ShowState& show, FrameIndex& index) {
  // Saved before an edit overwrites them and before the clamping below. A second load without a
  // restore in between would save the edited entry's values instead.
  show.AdditionSpeed = show.ItemSpeed;
  show.AdditionRepeat = show.ItemRepeat;
  if (show.EditMode) {
    if (show.EditIndex < 1 || show.EditIndex >= kShowSlots) return false;
    const ShowItem& item = show.ShowItems[std::size_t(show.EditIndex)];
    index.MarkIn = item.FirstFrame;
    index.MarkOut = item.LastFrame;
    show.ItemSpeed = item.Speed;
    show.ItemRepeat = item.FrameRepeat;
  } else {
    index.MarkIn = 1;
  }
  index.MarkedDuration = 0;
  // Clamped as int and then narrowed: a speed of 0 becomes 1, and 45 becomes 30.
  show.ItemSpeed = std::uint8_t(std::clamp<int>(show.ItemSpeed, kMinItemSpeed, kMaxItemSpeed));
  show.ItemRepeat = std::uint8_t(std::clamp<int>(show.ItemRepeat, kMinItemRepeat, kMaxItemRepeat));
  return true;
}

void StoreItem(ShowState& show, const FrameIndex& index) {
  const ShowItemValues values = EntryValues(index, show.ItemSpeed, show.ItemRepeat, show.ItemFile);
  if (show.EditMode) {
    ReplaceShowItem(show, show.EditIndex, values);
    // Comes after `values` was built from the working speed and repeat, which this overwrites.
    RestoreItemValues(show);
  } else {
    AddShowItem(show, values);
  }
}

void CancelItem(ShowState& show) {
  show.ItemAdded = false;
  RestoreItemValues(show);
}

// Relies on LoadItemValues having filled the saved pair; repeating the call changes nothing more.
void RestoreItemValues(ShowState& show) {
  show.ItemSpeed = show.AdditionSpeed;
  show.ItemRepeat = show.AdditionRepeat;
}

}  // namespace vmb
