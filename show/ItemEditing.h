#pragma once

#include <cstdint>
#include <string>

#include "base/Result.h"
#include "show/FrameIndex.h"
#include "show/ShowList.h"

namespace vmb {

// The item dialog's sliders: scan speed in thousands of points a second, and frame repeat.
inline constexpr int kMinItemSpeed = 1, kMaxItemSpeed = 30;
inline constexpr int kMinItemRepeat = 1, kMaxItemRepeat = 100;

// An addition opens the item dialog only while the show has at most this many entries, so
// additions stop at 254 entries; the 255th slot of the list is reached only by a project file.
inline constexpr int kMaxCountForAddition = 253;
inline constexpr int kMostEntriesAdded = kMaxCountForAddition + 1;

// Why no entry can be added to a show that holds kMostEntriesAdded entries or more.
std::string ShowFullMessage(const ShowState& show);

// A double-click on timeline slot `slot`: the entry it shows becomes the one the dialog edits
// (EditIndex, ItemFile, EditMode). Gives the entry's number, or 0 when the slot shows none and
// nothing changed.
int BeginEdit(ShowState& show, int slot);
// The dialog has closed: the working values no longer edit an entry.
void EndEdit(ShowState& show);

// Refuses a path that a show entry cannot hold unchanged, with a message that says why: one
// longer than the entry's 256 bytes, or one ending in a blank, which the entry's blank filling
// swallows. Either way the entry would name another file or none.
Status CheckEntryPath(const std::string& path);

// A double-click that adds `file`: it becomes ItemFile and the dialog may open (true). False
// when the show is full (the caller says so with ShowFullMessage); a path that no entry can
// hold is refused with CheckEntryPath's message, and ItemFile stays as it was.
Result<bool> BeginAddition(ShowState& show, const std::string& file);

// The dialog's load, before the file is indexed: for an edit, the marks, speed and repeat of
// entry EditIndex; for an addition, MarkIn 1. Speed and repeat are then held within the
// sliders' ranges, since entries from project files are not checked. The speed and repeat it
// found are kept aside (AdditionSpeed, AdditionRepeat). False when EditIndex names no slot.
bool LoadItemValues(ShowState& show, FrameIndex& index);

// The dialog's OK: the entry EditIndex takes the dialog's values, or they are appended. An
// addition's speed and repeat are what the next addition starts from; an edit gives back the
// ones kept aside.
void StoreItem(ShowState& show, const FrameIndex& index);
// The dialog's Cancel: nothing is stored and the speed and repeat kept aside come back.
void CancelItem(ShowState& show);
// The dialog closed without OK (its close box, or a refused file): the speed and repeat kept
// aside come back.
void RestoreItemValues(ShowState& show);

}  // namespace vmb
