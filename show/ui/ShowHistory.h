#pragma once

#include <QObject>
#include <QUndoStack>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "show/ShowEdits.h"
#include "show/ShowList.h"

namespace vmb {

// The window's history of changes to the show, for undo and redo: each change is a command
// on Qt's undo stack. The show counts as changed except at the points of the history where it
// is what its project file holds: where it was last saved under its name or opened from it, or
// started afresh without a name.
class ShowHistory : public QObject {
  Q_OBJECT
 public:
  // After every step `changed` gets the entries the step put or kept in the show (to select
  // them) and whether they are to be brought on view: after an undo or redo and after a move;
  // a change as it is first made leaves the timeline's page where it is.
  using Changed = std::function<void(const std::vector<int>& touched, bool bringOnView)>;
  ShowHistory(ShowState& show, Changed changed, QObject* parent = nullptr);
  // The show outlives the window's history, and keeps its change state as it is.
  ~ShowHistory() override;

  QUndoStack& stack() { return stack_; }

  // Puts entries into the show (an addition, an insertion, a paste), which are then selected,
  // or the entries `selectAfter` when given; refused with the reason when they do not fit.
  Status Put(const QString& text, std::vector<NumberedEntry> entries,
             std::optional<std::vector<int>> selectAfter = std::nullopt);
  // Takes the entries out of the show (ascending numbers).
  void Take(const QString& text, std::vector<int> numbers);
  // Moves the entries `from` to the numbers `to` (both ascending, as many).
  void Move(const QString& text, std::vector<int> from, std::vector<int> to);
  // Entry `number` was changed from `before` by the item dialog.
  void Replaced(int number, ShowItem before);
  // The whole show was replaced (New, Open): it was `before`, under the project name
  // `beforeName`, with the music track `beforeTrack`. The history's point of no change is now.
  void ShowReplaced(const QString& text, std::vector<ShowItem> before, std::string beforeName,
                    std::optional<MusicTrack> beforeTrack);
  // The show's music track was set or removed; it was `before`.
  void TrackChanged(const QString& text, std::optional<MusicTrack> before);
  // The show was saved: the history's point of no change is now.
  void Saved();

 private:
  class Command;
  class PutCommand;
  class TakeCommand;
  class MoveCommand;
  class ReplaceCommand;
  class ShowCommand;
  class TrackCommand;

  void Push(Command* command);
  // The show is unchanged at a point where it was saved or opened under its current name.
  void Settle();
  // A step of a command is over: selects `touched` and follows the history's change state.
  void Stepped(const std::vector<int>& touched, bool always);

  ShowState& show_;
  Changed changed_;
  struct CleanPoint {
    int index;         // on the stack
    std::string name;  // the project's
  };
  std::vector<CleanPoint> cleanPoints_;
  bool pushing_ = false;
  std::optional<std::vector<int>> selectOnPush_;  // what a change selects as it is first made
  QUndoStack stack_;
};

}  // namespace vmb
