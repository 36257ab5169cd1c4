#pragma once

#include <QAction>
#include <QObject>
#include <QWidget>
#include <optional>
#include <vector>

#include "base/Messages.h"
#include "show/ShowList.h"
#include "show/ui/ShowHistory.h"
#include "show/ui/TimelinePanel.h"

namespace vmb {

// The clipboard's form of copied entries: a project file holding them (signature, count and
// one 278-byte record each), so that every field, frame offsets and duration included, comes
// across unchanged, also into another window's show.
inline constexpr const char* kEntriesMimeType = "application/x-vortimundelbrasque-entries";

// Editing the show in the timeline: selecting slots (click, Shift+click, Ctrl+click, Space and
// Shift+arrow), deleting, moving (a drag, Ctrl+Up and Ctrl+Down), copying and pasting through
// the system's clipboard, each change recorded in the window's history. The actions serve the
// window's Edit menu and the slots' context menu alike.
class ShowEditing : public QObject {
  Q_OBJECT
 public:
  ShowEditing(ShowState& show, ShowHistory& history, TimelinePanel& timeline, Messages& messages,
              QWidget* window);

  QAction* Undo;
  QAction* Redo;
  QAction* Copy;
  QAction* Paste;
  QAction* Delete;
  QAction* MoveEarlier;
  QAction* MoveLater;
  QAction* SelectAll;

  // Where an entry added from the browser goes: with an entry selected the user is asked
  // whether to append it or to insert it in front of the first selected one. The number the
  // entry is to get (ShowCount + 1 to append), or nothing when the question was cancelled.
  std::optional<int> AskWhereToAdd();
  // Records the entry the item dialog has just appended, placed as number `at`; the entries
  // selected before stay selected.
  void RecordAddition(int at);
  // Enables the actions that need a selection or entries; called after every redraw.
  void UpdateActions();

 private:
  std::vector<int> Selected() const { return show_.Selection.entries; }
  int EntryAt(int slot) const;
  // The selection changed and nothing else: the slots' marks and the actions follow it.
  void ShowSelection();
  void Press(int slot, Qt::KeyboardModifiers modifiers);
  void Release(int slot, Qt::KeyboardModifiers modifiers);
  void Drop(int beforeSlot);
  void ShowMenu(int slot, const QPoint& at);
  void CopySelected();
  void PasteEntries();
  void DeleteSelected();
  void MoveSelectedBy(int step);
  void SelectAllEntries();
  // Gives the keyboard focus to the slot of the first selected entry when a slot has it.
  void FocusFollowsSelection();

  ShowState& show_;
  ShowHistory& history_;
  TimelinePanel& timeline_;
  Messages& messages_;
  QWidget* window_;
};

}  // namespace vmb
