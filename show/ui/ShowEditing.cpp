/*
 * Turns mouse presses on the timeline's slots and the window's edit actions into changes of the
 * selection and of the show. Slots are counted from 0 on the visible strip and entries from 1 in
 * the whole show, so handlers translate first. Changes of the selection alone go through
 * ShowSelection, while changes of the entries go through the history, which records them for undo.
 * An addition from the browser takes two calls: AskWhereToAdd for the place, then RecordAddition
 * once the entry has been appended.
 */
#include "show/ui/ShowEditing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

#include "base/ui/QtServices.h"
#include "show/ProjectFile.h"
#include "show/ShowEdits.h"
#include "show/Timeline.h"

namespace vmb {
namespace {

QAction* EditAction(QWidget* window, const QString& caption, const QString& name,
                    const QKeySequence& key) {
  auto* action = new QAction(caption, window);
  action->setObjectName(name);
  action->setShortcut(key);
  // An action's shortcut works only once the action belongs to a widget; here it works without any
  // menu being open.
  window->addAction(action);
  return action;
}

}  // namespace

ShowEditing::ShowEditing(ShowState& show, ShowHistory& history, TimelinePanel& timeline,
                         Messages& messages, QWidget* window)
    : QObject(window),
      show_(show),
      history_(history),
      timeline_(timeline),
      messages_(messages),
      window_(window) {
  setObjectName("ShowEditing");
  // The stack itself enables and disables these two actions, so UpdateActions leaves them out.
  Undo = history_.stack().createUndoAction(window, tr("&Undo"));
  Undo->setObjectName("mnuUndo");
  Undo->setShortcut(QKeySequence::Undo);
  Redo = history_.stack().createRedoAction(window, tr("&Redo"));
  Redo->setObjectName("mnuRedo");
  Redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  window->addActions({Undo, Redo});
  Copy = EditAction(window, tr("&Copy"), "mnuCopy", QKeySequence::Copy);
  Paste = EditAction(window, tr("&Paste"), "mnuPaste", QKeySequence::Paste);
  Delete = EditAction(window, tr("&Delete"), "mnuDelete", QKeySequence(Qt::Key_Delete));
  MoveEarlier = EditAction(window, tr("Move &earlier"), "mnuMoveEarlier",
                           QKeySequence(Qt::CTRL | Qt::Key_Up));
  MoveLater =
      EditAction(window, tr("Move &later"), "mnuMoveLater", QKeySequence(Qt::CTRL | Qt::Key_Down));
  SelectAll = EditAction(window, tr("Select &all"), "mnuSelectAll", QKeySequence::SelectAll);
  connect(Copy, &QAction::triggered, this, &ShowEditing::CopySelected);
  connect(Paste, &QAction::triggered, this, &ShowEditing::PasteEntries);
  connect(Delete, &QAction::triggered, this, &ShowEditing::DeleteSelected);
  connect(MoveEarlier, &QAction::triggered, this, [this] { MoveSelectedBy(-1); });
  connect(MoveLater, &QAction::triggered, this, [this] { MoveSelectedBy(+1); });
  connect(SelectAll, &QAction::triggered, this, &ShowEditing::SelectAllEntries);

  connect(&timeline_, &TimelinePanel::slotPressed, this, &ShowEditing::Press);
  connect(&timeline_, &TimelinePanel::slotReleased, this, &ShowEditing::Release);
  connect(&timeline_, &TimelinePanel::slotDropped, this, &ShowEditing::Drop);
  connect(&timeline_, &TimelinePanel::slotMenuRequested, this, &ShowEditing::ShowMenu);
  UpdateActions();
}

// The entry's number, or 0 for a slot past the show's end.
int ShowEditing::EntryAt(int slot) const {
  return EntryInSlot(show_, slot);
}

void ShowEditing::UpdateActions() {
  const bool selected = !show_.Selection.entries.empty();
  // Paste stays enabled whatever is selected, since PasteEntries checks the clipboard itself when
  // it runs.
  for (QAction* action : {Copy, Delete, MoveEarlier, MoveLater}) action->setEnabled(selected);
  SelectAll->setEnabled(ShowEntries(show_) > 0);
}

void ShowEditing::ShowSelection() {
  RefreshSelectionMarks(show_, timeline_);
  UpdateActions();
}

// Shift is tested before Ctrl, so both together select a run.
void ShowEditing::Press(int slot, Qt::KeyboardModifiers modifiers) {
  const int n = EntryAt(slot);
  EntrySelection& selection = show_.Selection;
  if (n == 0) {
    // A slot past the show's end selects nothing: a paste then goes to the end.
    if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) selection = {};
  } else if (modifiers & Qt::ShiftModifier) {
    SelectEntry(selection, n, SelectHow::Run);
  } else if (modifiers & Qt::ControlModifier) {
    SelectEntry(selection, n, SelectHow::Toggle);
  } else if (!IsSelected(selection, n)) {
    SelectEntry(selection, n, SelectHow::Only);
  }
  // A press on a selected entry keeps the others, which a drag then moves with it.
  ShowSelection();
}

// Finishes what Press put off: a plain click on one of several selected entries narrows the
// selection to it only when the button comes up, because the press might have begun a drag of them
// all.
void ShowEditing::Release(int slot, Qt::KeyboardModifiers modifiers) {
  const int n = EntryAt(slot);
  if (n == 0 || modifiers & (Qt::ShiftModifier | Qt::ControlModifier) ||
      show_.Selection.entries == std::vector<int>{n})
    return;
  SelectEntry(show_.Selection, n, SelectHow::Only);
  ShowSelection();
}

void ShowEditing::Drop(int beforeSlot) {
  // Selected returns a copy, so these numbers hold whatever the history does to the selection.
  const std::vector<int> from = Selected();
  if (from.empty()) return;
  const int count = ShowEntries(show_);
  // The target runs from 1 to one past the last entry: in a show of five, a drop beyond the end
  // becomes 6, behind entry 5.
  const int before = std::clamp(
      TimelineEntryNumber(beforeSlot, show_.TimelineValue, TimelineStep(show_)), 1, count + 1);
  history_.Move(tr("Move"), from, NumbersMovedBefore(from, before));
}

// The selection is settled before the menu opens, so that its actions apply to the entry under the
// mouse; a selection that already includes this entry stays whole.
void ShowEditing::ShowMenu(int slot, const QPoint& at) {
  const int n = EntryAt(slot);
  if (n == 0)
    show_.Selection = {};
  else if (!IsSelected(show_.Selection, n))
    SelectEntry(show_.Selection, n, SelectHow::Only);
  ShowSelection();
  QMenu menu(window_);
  menu.setObjectName("TimelineMenu");
  // The menu only borrows the window's actions, which outlive it.
  menu.addActions({Copy, Paste, Delete});
  menu.addSeparator();
  menu.addActions({MoveEarlier, MoveLater, SelectAll});
  menu.addSeparator();
  menu.addActions({Undo, Redo});
  menu.exec(at);
}

void ShowEditing::CopySelected() {
  const std::vector<ShowItem> items = EntriesOf(show_, Selected());
  if (items.empty()) return;
  const std::vector<std::uint8_t> bytes = EncodeProject(items);
  auto* data = new QMimeData;
  data->setData(kEntriesMimeType,
                QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  // Elsewhere the entries read as their files' paths, one a line.
  QStringList paths;
  for (const ShowItem& item : items) paths << FromBytes(item.Path());
  data->setText(paths.join('\n'));
  // The clipboard takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

void ShowEditing::PasteEntries() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // A clipboard without this program's own form is ignored without a message, even if it holds the
  // text of paths.
  if (data == nullptr || !data->hasFormat(kEntriesMimeType)) return;
  const QByteArray raw = data->data(kEntriesMimeType);
  const ProjectContents copied = DecodeProject(
      std::span(reinterpret_cast<const std::uint8_t*>(raw.constData()), std::size_t(raw.size())));
  if (!copied.ok() || copied.items.empty()) return;
  const std::vector<int> selected = Selected();
  // Pasted entries go in front of the first selected one, or at the end: with 3 and 4 selected
  // they start at 3, with none selected in a show of five at 6.
  const int at = selected.empty() ? ShowEntries(show_) + 1 : selected.front();
  if (const Status pasted = history_.Put(tr("Paste"), RunOf(copied.items, at)); !pasted)
    messages_.Tell(pasted.failure());
}

void ShowEditing::DeleteSelected() {
  history_.Take(tr("Delete"), Selected());
}

void ShowEditing::MoveSelectedBy(int step) {
  const std::vector<int> from = Selected();
  const std::vector<int> to = NumbersMovedBy(from, step, ShowEntries(show_));
  // No new numbers means no move, and returning here keeps an empty step out of the history.
  if (to.empty()) return;
  history_.Move(tr("Move"), from, to);
  // Comes after the move, because it reads the selection as the history has left it.
  FocusFollowsSelection();
}

void ShowEditing::SelectAllEntries() {
  std::vector<int> all;
  for (int n = 1; n <= ShowEntries(show_); ++n) all.push_back(n);
  SelectEntries(show_.Selection, all);
  ShowSelection();
}

void ShowEditing::FocusFollowsSelection() {
  const std::vector<int> selected = Selected();
  if (selected.empty()) return;
  // Taking off the number in the leftmost slot gives the slot: with entry 5 leftmost, entry 7 is
  // in slot 2.
  const int slot =
      selected.front() - TimelineEntryNumber(0, show_.TimelineValue, TimelineStep(show_));
  const auto& boxes = timeline_.PicFile;
  const bool slotHasFocus =
      std::any_of(boxes.begin(), boxes.end(), [](const QWidget* box) { return box->hasFocus(); });
  // The focus moves only if a slot already has it, so a move made from elsewhere does not pull it
  // into the timeline. An entry scrolled out of view gives a slot outside the range, and the focus
  // stays put.
  if (slotHasFocus && slot >= 0 && slot < int(boxes.size()))
    boxes[std::size_t(slot)]->setFocus(Qt::OtherFocusReason);
}

std::optional<int> ShowEditing::AskWhereToAdd() {
  const int append = ShowEntries(show_) + 1;
  const std::vector<int> selected = Selected();
  if (selected.empty()) return append;
  const int before = selected.front();
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kProgramName),
                  tr("Entry %1 is selected in the timeline. Add the new entry at the end of the "
                     "show, or insert it in front of entry %1?")
                      .arg(before),
                  QMessageBox::NoButton, window_);
  box.setObjectName("AddWhereQuestion");
  QPushButton* atEnd = box.addButton(tr("&Append"), QMessageBox::AcceptRole);
  atEnd->setObjectName("CmdAppend");
  QPushButton* inFront =
      box.addButton(tr("&Insert before %1").arg(before), QMessageBox::AcceptRole);
  inFront->setObjectName("CmdInsert");
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(inFront);
  box.exec();
  // Both adding buttons have the same role, so the answer is told by which button was clicked and
  // not by the result of exec.
  if (box.clickedButton() == atEnd) return append;
  if (box.clickedButton() == inFront) return before;
  // Cancelling ends here, and the caller gets no number.
  return std::nullopt;
}

void ShowEditing::RecordAddition(int at) {
  // The dialog appended the entry; the history puts it where it belongs.
  const std::vector<NumberedEntry> added = TakeEntries(show_, std::vector<int>{ShowEntries(show_)});
  if (added.empty()) return;
  std::vector<int> kept = Selected();
  // Entries from `at` onwards move up by one, and their numbers with them: with 2 and 4 selected
  // and `at` 3, the kept selection is 2 and 5. An appended entry changes none of them.
  for (int& n : kept)
    if (n >= at) ++n;
  const Status put =
      history_.Put(tr("Add %1").arg(FromBytes(FileNamePart(added.front().item.Path()))),
                   RunOf(std::vector<ShowItem>{added.front().item}, at), kept);
  // The addition fitted before: the dialog opens only while there is room.
  if (!put) messages_.Tell(put.failure());
}

}  // namespace vmb
