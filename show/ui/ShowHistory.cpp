/*
 * Makes each change to the show a command on a QUndoStack and derives from the stack whether the
 * show differs from its project file. Push hands a command to the stack, which runs its redo at
 * once; redo and undo edit the ShowState and end in Stepped, which sets the selection and calls
 * `changed_`. The stack then emits indexChanged, and Settle compares the new index and the project
 * name with the clean points. So show_.Changed still has its value from before the step while
 * `changed_` runs.
 */
#include "show/ui/ShowHistory.h"

#include <QUndoCommand>
#include <algorithm>

namespace vmb {

// A change of the show that can be undone; each step tells the history what it touched.
class ShowHistory::Command : public QUndoCommand {
 public:
  Command(ShowHistory& history, const QString& text) : history_(history) { setText(text); }

 protected:
  ShowState& show() { return history_.show_; }
  void Stepped(const std::vector<int>& touched, bool always = false) {
    history_.Stepped(touched, always);
  }

 private:
  ShowHistory& history_;
};

class ShowHistory::PutCommand : public Command {
 public:
  PutCommand(ShowHistory& history, const QString& text, std::vector<NumberedEntry> entries)
      : Command(history, text), entries_(std::move(entries)) {}
  // Runs first inside Push, then again after an undo. When PutEntries fails, nothing is selected
  // or reported.
  void redo() override {
    if (PutEntries(show(), entries_)) Stepped(NumbersOf(entries_));
  }
  void undo() override {
    TakeEntries(show(), NumbersOf(entries_));
    Stepped({});
  }

 private:
  std::vector<NumberedEntry> entries_;
};

class ShowHistory::TakeCommand : public Command {
 public:
  TakeCommand(ShowHistory& history, const QString& text, std::vector<int> numbers)
      : Command(history, text), numbers_(std::move(numbers)) {}
  void redo() override {
    // Each redo keeps the entries it took, so undo puts back what the latest redo removed.
    taken_ = TakeEntries(show(), numbers_);
    Stepped({});
  }
  void undo() override {
    if (PutEntries(show(), taken_)) Stepped(numbers_);
  }

 private:
  std::vector<int> numbers_;
  std::vector<NumberedEntry> taken_;
};

class ShowHistory::MoveCommand : public Command {
 public:
  MoveCommand(ShowHistory& history, const QString& text, std::vector<int> from, std::vector<int> to)
      : Command(history, text), from_(std::move(from)), to_(std::move(to)) {}
  void redo() override {
    // Undo is the same move with the lists swapped: entries moved from 2, 3 to 5, 6 are reported
    // as 5, 6 by redo and as 2, 3 by undo. The `true` asks for them to be brought on view even on
    // the first push.
    if (MoveEntries(show(), from_, to_)) Stepped(to_, true);
  }
  void undo() override {
    if (MoveEntries(show(), to_, from_)) Stepped(from_, true);
  }

 private:
  std::vector<int> from_, to_;
};

class ShowHistory::ReplaceCommand : public Command {
 public:
  ReplaceCommand(ShowHistory& history, const QString& text, int number, ShowItem before,
                 ShowItem after)
      : Command(history, text),
        number_(number),
        before_(std::move(before)),
        after_(std::move(after)) {}
  void redo() override { Set(after_); }
  void undo() override { Set(before_); }

 private:
  void Set(const ShowItem& item) {
    // The number still names the same entry on undo, because the stack has by then undone the
    // steps that came later.
    show().ShowItems[std::size_t(number_)] = item;
    Stepped({number_});
  }
  int number_;
  ShowItem before_, after_;
};

// New and Open: the whole show, the name of its project and its music track.
class ShowHistory::ShowCommand : public Command {
 public:
  struct Whole {
    std::vector<ShowItem> entries;
    std::string name;
    std::optional<MusicTrack> track;
  };
  ShowCommand(ShowHistory& history, const QString& text, Whole before, Whole after)
      : Command(history, text), before_(std::move(before)), after_(std::move(after)) {}
  void redo() override { Set(after_); }
  void undo() override { Set(before_); }

 private:
  // The name goes back together with the entries and the track. Settle compares it after the step,
  // so an undo of Open finds the clean points of the earlier project.
  void Set(const Whole& whole) {
    SetEntries(show(), whole.entries);
    // Saving under the project's name then writes the show that came from it.
    show().ProjectName = whole.name;
    show().Track = whole.track;
    Stepped({});
  }
  Whole before_, after_;
};

class ShowHistory::TrackCommand : public Command {
 public:
  TrackCommand(ShowHistory& history, const QString& text, std::optional<MusicTrack> before,
               std::optional<MusicTrack> after)
      : Command(history, text), before_(std::move(before)), after_(std::move(after)) {}
  void redo() override { Set(after_); }
  void undo() override { Set(before_); }

 private:
  void Set(const std::optional<MusicTrack>& track) {
    show().Track = track;
    Stepped({});
  }
  std::optional<MusicTrack> before_, after_;
};

ShowHistory::ShowHistory(ShowState& show, Changed changed, QObject* parent)
    : QObject(parent), show_(show), changed_(std::move(changed)) {
  setObjectName("ShowHistory");
  stack_.setObjectName("ShowHistoryStack");
  // The show as the history finds it is what its file holds, unless it has changed.
  if (!show_.Changed) cleanPoints_.push_back({0, show_.ProjectName});
  // Every step settles whether the show has changed.
  connect(&stack_, &QUndoStack::indexChanged, this, &ShowHistory::Settle);
}

// Without the disconnect, Settle could run during the teardown and overwrite the Changed value
// that the show is to keep.
ShowHistory::~ShowHistory() {
  // The stack tells of its index as it empties.
  disconnect(&stack_, nullptr, this, nullptr);
}

// With a clean point {3, A}, the show is unchanged at index 3 under the name A; an undo to 2 makes
// it changed, and a redo back to 3 unchanged again.
void ShowHistory::Settle() {
  show_.Changed =
      std::none_of(cleanPoints_.begin(), cleanPoints_.end(), [this](const CleanPoint& p) {
        return p.index == stack_.index() && p.name == show_.ProjectName;
      });
}

// The points are dropped before the push moves the index: with points at 0 and 3 and the index
// undone to 1, point 3 goes, as the new steps will reach 3 with another show. The stack owns
// `command` from the push on.
void ShowHistory::Push(Command* command) {
  // The steps after the current one go with the push, and so do their points.
  std::erase_if(cleanPoints_, [this](const CleanPoint& p) { return p.index > stack_.index(); });
  // Lets Stepped tell the redo that the push itself runs from a later undo or redo.
  pushing_ = true;
  stack_.push(command);
  pushing_ = false;
}

// The selection is set and fitted to the entries present before `changed_` runs, so the callback
// sees the final one. The callback gets `touched` even when `selectOnPush_` decided the selection.
void ShowHistory::Stepped(const std::vector<int>& touched, bool always) {
  SelectEntries(show_.Selection, pushing_ && selectOnPush_ ? *selectOnPush_ : touched);
  KeepSelectionWithin(show_.Selection, ShowEntries(show_));
  changed_(touched, always || !pushing_);
}

Status ShowHistory::Put(const QString& text, std::vector<NumberedEntry> entries,
                        std::optional<std::vector<int>> selectAfter) {
  // Checked before the push, so a refusal keeps the steps that can still be redone and their clean
  // points.
  if (Status room = CheckRoomFor(show_, entries.size()); !room) return room;
  selectOnPush_ = std::move(selectAfter);
  Push(new PutCommand(*this, text, std::move(entries)));
  // Cleared so that a later redo selects the entries put instead.
  selectOnPush_.reset();
  return {};
}

void ShowHistory::Take(const QString& text, std::vector<int> numbers) {
  // An empty list makes no step, so undo never lands on one that changes nothing.
  if (numbers.empty()) return;
  Push(new TakeCommand(*this, text, std::move(numbers)));
}

void ShowHistory::Move(const QString& text, std::vector<int> from, std::vector<int> to) {
  if (from.empty() || from == to) return;
  Push(new MoveCommand(*this, text, std::move(from), std::move(to)));
}

// The show already holds the edited item, so the redo run by the push writes the same item again.
// `number` must be a valid index of ShowItems.
void ShowHistory::Replaced(int number, ShowItem before) {
  const ShowItem after = show_.ShowItems[std::size_t(number)];
  if (after == before) return;
  Push(
      new ReplaceCommand(*this, tr("Edit entry %1").arg(number), number, std::move(before), after));
}

// Called once the new show is in place, which is where `after` is read from. If entries, name and
// track are all the same, no step is added, but Saved still marks the current index as clean.
void ShowHistory::ShowReplaced(const QString& text, std::vector<ShowItem> before,
                               std::string beforeName, std::optional<MusicTrack> beforeTrack) {
  std::vector<ShowItem> after = EntriesOf(show_);
  if (after != before || beforeName != show_.ProjectName || beforeTrack != show_.Track)
    Push(new ShowCommand(*this, text,
                         {std::move(before), std::move(beforeName), std::move(beforeTrack)},
                         {std::move(after), show_.ProjectName, show_.Track}));
  Saved();
}

void ShowHistory::TrackChanged(const QString& text, std::optional<MusicTrack> before) {
  if (before == show_.Track) return;
  Push(new TrackCommand(*this, text, std::move(before), show_.Track));
}

// A save under A at index 5 replaces the point {2, A} with {5, A}, while {0, B} stays, as the file
// of B was not written. With an empty name no point is dropped. Settle is called directly because
// a save does not move the index.
void ShowHistory::Saved() {
  // The file now holds this point's show, and no longer what it held at the earlier points.
  const std::string& name = show_.ProjectName;
  if (!name.empty())
    std::erase_if(cleanPoints_, [&](const CleanPoint& p) { return p.name == name; });
  cleanPoints_.push_back({stack_.index(), name});
  Settle();
}

}  // namespace vmb
