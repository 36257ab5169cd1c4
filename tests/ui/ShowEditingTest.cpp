/*
 * Drives the main window with simulated mouse and key events and checks what each edit does to the
 * show's entries, its undo history, the saved file, the clipboard and the list of recent shows.
 * The fixture puts six distinguishable entries into the state before the window starts, so an
 * expected order reads as plain numbers. A modal dialog holds up the call that opens it, so the
 * helper that answers it from a timer has to exist before that call. Results are read from the
 * shared state, from encoded bytes or from the widgets.
 */
#include "show/ui/ShowEditing.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "show/ProjectFile.h"
#include "show/RecentShows.h"
#include "show/ui/PlayProperties.h"
#include "show/ui/RecentShowsMenu.h"
#include "show/ui/ShowFileCommands.h"
#include "support/ProjectBytes.h"
#include "tests/ui/FileDialogAnswers.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;

// Runs `action` on each modal widget that comes up while the object lives, in turn.
class OnModal {
 public:
  explicit OnModal(std::function<void(QWidget&)> action) : action_(std::move(action)) {
    // The timer keeps firing inside the event loop that a modal dialog runs, which is how the
    // action reaches a dialog while the test's own call is still waiting for it to close.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == last_ || !modal->isVisible()) return;
      // Remembered before the action runs, so a tick that comes while the same dialog is still up
      // does not act on it twice.
      last_ = modal;
      seen << modal->metaObject()->className();
      action_(*modal);
    });
    timer_.start(5);
  }
  // Class names in the order the dialogs came up, for tests that check which ones appeared.
  QStringList seen;

 private:
  std::function<void(QWidget&)> action_;
  QWidget* last_ = nullptr;
  QTimer timer_;
};

void ClickButton(QWidget& modal, const char* name) {
  if (auto* button = modal.findChild<QPushButton*>(name)) button->click();
}

// The item dialog and the question where to add: OK, the insertion, Yes.
void AcceptEverything(QWidget& modal) {
  if (auto* dialog = qobject_cast<PlayProperties*>(&modal)) {
    // This is the 20 in expected results such as "2/20" and "1/20".
    dialog->Slider1->setValue(20);
    QTest::mouseClick(dialog->CmdOK, Qt::LeftButton);
  } else if (modal.objectName() == "AddWhereQuestion") {
    // Asked by name before the general message box case: this question is a QMessageBox too, and
    // would otherwise be answered with Yes or OK instead of the insertion.
    ClickButton(modal, "CmdInsert");
  } else if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
    // button() gives null when the box has no Yes, and the list of buttons does not contain null,
    // so such a box gets OK.
    box->button(box->buttons().contains(box->button(QMessageBox::Yes)) ? QMessageBox::Yes
                                                                       : QMessageBox::Ok)
        ->click();
  }
}

class ShowEditingTest : public MainFormFixture {
 protected:
  ShowEditingTest() {
    IldaBuilder clip;
    for (int f = 0; f < 10; ++f) clip.FrameOf(0, 4 + f, 1);
    // All six entries refer to this one clip; entry 6 has the highest first frame, which its ten
    // frames cover.
    a = clip.End().WriteTo(work / "a.ild");
    // Entry n plays from frame n at speed n, its fields all its own.
    for (int n = 1; n <= 6; ++n)
      AddShowItem(state.Show, {std::uint8_t(n), std::uint8_t(n + 1), n, n + 2, 100 * n,
                               100 * n + 64, 0.25f * float(n), a});
  }

  MainForm& Shown() {
    StartForm(work.path());
    form->show();
    Activate();
    return *form;
  }
  // The main window active again, as it is once a dialog has closed.
  void Activate() {
    // Key presses that act as shortcuts need an active window, so tests call this again after a
    // dialog has taken the activation away.
    QApplication::setActiveWindow(form.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  // Saves the show through the window as `name` and gives the file's bytes.
  std::vector<std::uint8_t> SaveAs(const QString& name) {
    // Has to outlive the save call, which asks for the file name while it runs.
    FileDialogAnswers answers(work.path(), {name});
    form->fileCommands().SaveProjectAs();
    Activate();
    return ReadAllBytes(work / name.toStdString());
  }

  // Slots count from 0 and entries from 1, so slot 2 shows entry 3.
  QWidget* Slot(int k) { return Find<QWidget>(QString("PicFile_%1").arg(k).toUtf8()); }
  void Click(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(Slot(k), Qt::LeftButton, modifiers, Slot(k)->rect().center());
  }
  // Drags slot `from` with the mouse and lets go over slot `to`, left or right of its middle.
  void Drag(int from, int to, int side) {
    QWidget* box = Slot(from);
    QWidget* target = Slot(to);
    // The target's centre goes through the main window into the coordinates of the dragged slot,
    // because the slot where the button went down receives the moves and the release too. The
    // quarter width puts the point clearly in one half: side -1 drops in front of the target, +1
    // behind it.
    const QPoint over =
        box->mapFrom(form.get(), target->mapTo(form.get(), target->rect().center())) +
        QPoint(side * target->width() / 4, 0);
    QTest::mousePress(box, Qt::LeftButton, {}, box->rect().center());
    QTest::mouseMove(box, (box->rect().center() + over) / 2);
    QTest::mouseMove(box, over);
    QTest::mouseRelease(box, Qt::LeftButton, {}, over);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Keys go where the window's focus is, as typed ones would, and to the window itself when no
    // child has the focus.
    QWidget* target = form->focusWidget();
    QTest::keyClick(target != nullptr ? target : form.get(), Qt::Key(key), modifiers);
  }
  void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
  void Redo() { Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

  // The show as each entry's first frame and speed: "3/3 4/4".
  std::string Entries() {
    QStringList entries;
    // Entries are stored from index 1, so the loop includes ShowCount; an empty show gives an
    // empty string.
    for (int n = 1; n <= state.Show.ShowCount; ++n) {
      const ShowItem& item = state.Show.ShowItems[std::size_t(n)];
      entries << QString("%1/%2").arg(item.FirstFrame).arg(item.Speed);
    }
    return entries.join(' ').toStdString();
  }

  TempDir work;
  std::string a;
};

// Each edit starts from the same saved six entries, and the undo that ends its round restores them
// for the next one.
TEST_F(ShowEditingTest, EveryEditByMouseAndKeysIsUndoneToTheSavedBytesAndRedone) {
  Shown();
  const std::vector<std::uint8_t> saved = SaveAs("saved.lsp");
  ASSERT_FALSE(state.Show.Changed);
  // Another show to open, of two entries.
  ShowState other;
  AddShowItem(other, {7, 7, 7, 7, 7, 7, 7.0f, a});
  AddShowItem(other, {8, 8, 8, 8, 8, 8, 8.0f, a});
  ASSERT_TRUE(SaveProjectFile(other, (work / "other.lsp").string()));

  struct Edit {
    const char* what;
    std::function<void()> act;
    const char* after;
    bool changes = true;  // New and Open leave a show that is as its file holds it
  };
  const std::vector<Edit> edits = {
      {"Delete removes a clicked slot",
       [&] {
         Click(2);
         Key(Qt::Key_Delete);
       },
       "1/1 2/2 4/4 5/5 6/6"},
      {"Delete removes a Shift+click run",
       [&] {
         Click(1);
         // Slots 1 to 3 are entries 2, 3 and 4, which leaves 1, 5 and 6.
         Click(3, Qt::ShiftModifier);
         Key(Qt::Key_Delete);
       },
       "1/1 5/5 6/6"},
      {"Delete removes Ctrl+clicked slots",
       [&] {
         Click(0);
         Click(2, Qt::ControlModifier);
         Click(4, Qt::ControlModifier);
         Key(Qt::Key_Delete);
       },
       "2/2 4/4 6/6"},
      {"Space and Shift+Right select by keyboard",
       [&] {
         // Space selects entry 2 and the two Shift+Right steps extend the run to entry 4.
         Slot(1)->setFocus();
         Key(Qt::Key_Space);
         Key(Qt::Key_Right, Qt::ShiftModifier);
         Key(Qt::Key_Right, Qt::ShiftModifier);
         Key(Qt::Key_Delete);
       },
       "1/1 5/5 6/6"},
      {"Ctrl+Down moves later",
       [&] {
         Click(1);
         Key(Qt::Key_Down, Qt::ControlModifier);
       },
       "1/1 3/3 2/2 4/4 5/5 6/6"},
      {"Ctrl+Up moves earlier",
       [&] {
         Click(3);
         Key(Qt::Key_Up, Qt::ControlModifier);
       },
       "1/1 2/2 4/4 3/3 5/5 6/6"},
      {"a drag moves a slot behind another", [&] { Drag(0, 3, +1); }, "2/2 3/3 4/4 1/1 5/5 6/6"},
      {"a drag moves the selected slots in front of another",
       [&] {
         Click(3);
         Click(4, Qt::ShiftModifier);
         // The drag starts on a slot that is already selected, so entries 4 and 5 travel together
         // and keep their order.
         Drag(4, 0, -1);
       },
       "4/4 5/5 1/1 2/2 3/3 6/6"},
      {"Ctrl+C and Ctrl+V paste a copy in front of the selected slot",
       [&] {
         Click(0);
         Click(1, Qt::ShiftModifier);
         Key(Qt::Key_C, Qt::ControlModifier);
         // Moves the selection to entry 5 after copying, so the copies of 1 and 2 land between 4
         // and 5.
         Click(4);
         Key(Qt::Key_V, Qt::ControlModifier);
       },
       "1/1 2/2 3/3 4/4 1/1 2/2 5/5 6/6"},
      {"the context menu deletes",
       [&] {
         // Set up before the event is sent, since a menu with its own event loop would keep
         // sendEvent from returning until it closes.
         QTimer::singleShot(50, [] {
           if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
             for (QAction* item : menu->actions())
               if (item->objectName() == "mnuDelete") item->trigger();
           // Triggering an action from code does not close its menu, so the popup is closed here,
           // also when the action was not found.
           if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
         });
         QContextMenuEvent event(QContextMenuEvent::Mouse, Slot(2)->rect().center(),
                                 Slot(2)->mapToGlobal(Slot(2)->rect().center()));
         QApplication::sendEvent(Slot(2), &event);
       },
       "1/1 2/2 4/4 5/5 6/6"},
      {"the remove button drops the last entry",
       [&] { QTest::mouseClick(Find<QPushButton>("CmdRemove"), Qt::LeftButton); },
       "1/1 2/2 3/3 4/4 5/5"},
      {"a double-click on a slot edits its entry",
       [&] {
         OnModal dialog(AcceptEverything);
         QTest::mouseDClick(Slot(1), Qt::LeftButton);
       },
       "1/1 2/20 3/3 4/4 5/5 6/6"},
      {"a browser double-click appends without a selection",
       [&] {
         // With nothing selected there is no place to ask about, and the new entry goes to the
         // end.
         OnModal dialog(AcceptEverything);
         QTest::mouseDClick(Find<QWidget>("PicIcon_0"), Qt::LeftButton);
       },
       "1/1 2/2 3/3 4/4 5/5 6/6 1/20"},
      {"a browser double-click inserts in front of the selected slot",
       [&] {
         Click(2);
         OnModal dialog(AcceptEverything);
         QTest::mouseDClick(Find<QWidget>("PicIcon_0"), Qt::LeftButton);
         EXPECT_EQ(dialog.seen, (QStringList{"QMessageBox", "vmb::PlayProperties"}));
         // The insertion took position 3, so the selected entry moved from 3 to 4 and the
         // selection followed it.
         EXPECT_EQ(state.Show.Selection.entries, std::vector<int>{4});  // still the same entry
       },
       "1/1 2/2 1/20 3/3 4/4 5/5 6/6"},
      {"New",
       [&] {
         // New and Open replace the whole show, yet one undo has to bring the six entries back
         // like any other edit.
         OnModal question(AcceptEverything);
         Key(Qt::Key_N, Qt::ControlModifier);
       },
       "", false},
      {"Open",
       [&] {
         FileDialogAnswers answers(work.path(), {"other.lsp"});
         Key(Qt::Key_O, Qt::ControlModifier);
       },
       "7/7 8/8", false},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    Activate();
    // Without this the selection left by the previous edit would decide where a paste or an
    // insertion goes.
    Click(9);  // past the show: nothing selected
    edit.act();
    Activate();
    EXPECT_EQ(Entries(), edit.after);
    EXPECT_EQ(state.Show.Changed, edit.changes);
    Undo();
    // Comparing encoded bytes covers the fields that Entries() leaves out.
    EXPECT_EQ(EncodeProject(state.Show), saved);
    EXPECT_FALSE(state.Show.Changed);
    Redo();
    EXPECT_EQ(Entries(), edit.after);
    EXPECT_EQ(state.Show.Changed, edit.changes);
    // Undoing a second time shows that redo left the history usable.
    Undo();
    EXPECT_EQ(EncodeProject(state.Show), saved);
    EXPECT_FALSE(state.Show.Changed);
  }
}

TEST_F(ShowEditingTest, AClickThatOnlySelectsMarksTheSlotsAndLeavesTheirDrawingsAsTheyAre) {
  Shown();
  const auto marked = [this](int k) {
    return form->frame3->LblFileNumber[std::size_t(k)]->backgroundRole() == QPalette::Highlight;
  };
  // Slot 3's thumbnail painted over as nothing in the program paints it: a redraw of the slots
  // would draw its frame again.
  DrawingBox& box = *form->frame3->PicFile[3];
  box.Clear(MakeRgb(1, 2, 3));
  // The cases build on one another: the click selects slot 1, Shift extends that to 1 to 4, and
  // Ctrl takes 2 out again.
  const struct {
    const char* how;
    std::function<void()> select;
    std::vector<bool> marks;  // slots 0 to 5
  } cases[] = {
      {"a click", [this] { Click(1); }, {false, true, false, false, false, false}},
      {"Shift+click",
       [this] { Click(4, Qt::ShiftModifier); },
       {false, true, true, true, true, false}},
      {"Ctrl+click",
       [this] { Click(2, Qt::ControlModifier); },
       {false, true, false, true, true, false}},
      {"Select all",
       [this] { form->editing().SelectAll->trigger(); },
       {true, true, true, true, true, true}},
      {"a click past the show", [this] { Click(8); }, {false, false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.select();
    for (int k = 0; k < 6; ++k) EXPECT_EQ(marked(k), c.marks[std::size_t(k)]) << k;
    // Copy is available exactly when at least one slot is marked.
    EXPECT_EQ(form->editing().Copy->isEnabled(), c.marks != std::vector<bool>(6, false));
    EXPECT_EQ(box.image().pixelColor(box.width() / 2, box.height() / 2), QColor(1, 2, 3));
  }
}

TEST_F(ShowEditingTest, SavingAfterAMoveWritesTheEntriesInTheNewOrder) {
  Shown();
  Click(4);
  Click(5, Qt::ShiftModifier);
  Drag(5, 0, -1);
  ASSERT_EQ(Entries(), "5/5 6/6 1/1 2/2 3/3 4/4");
  // The expected file is put together by hand rather than with EncodeProject, so a mistake in the
  // encoder cannot hide in both sides.
  ProjectBytes expected;
  expected.Text("Vortimundelbrasque").I16(6);
  ShowState original;
  for (int n : {5, 6, 1, 2, 3, 4})
    expected.Entry({std::uint8_t(n), std::uint8_t(n + 1), n, n + 2, 100 * n, 100 * n + 64,
                    0.25f * float(n), FixedPath(a)},
                   a);
  EXPECT_EQ(SaveAs("moved.lsp"), expected.bytes);
  EXPECT_FALSE(state.Show.Changed);
  // Undone, the show differs from the file again, and redone it is the file once more.
  Undo();
  // Changed is measured against the last save, which came after the move, so here the undo is what
  // makes the show differ.
  EXPECT_TRUE(state.Show.Changed);
  Redo();
  EXPECT_FALSE(state.Show.Changed);
}

TEST_F(ShowEditingTest, APasteThatWouldPassTwoHundredFiftyFiveEntriesIsRefusedAndSaysSo) {
  Shown();
  while (state.Show.ShowCount < 254) AddShowItem(state.Show, {9, 1, 1, 1, 1, 1, 0.5f, a});
  // The entries were added to the state directly, so the window has to be told to draw them.
  form->RedrawTimeline();
  Click(0);
  Click(1, Qt::ShiftModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  QString said;
  {
    OnModal box([&](QWidget& modal) {
      said = qobject_cast<QMessageBox*>(&modal)->text();
      qobject_cast<QMessageBox*>(&modal)->accept();
    });
    Key(Qt::Key_V, Qt::ControlModifier);
  }
  Activate();
  EXPECT_EQ(said, "The show holds 254 entries and can hold at most 255: 2 more do not fit.");
  // 254 and 2 make 256, and the paste is refused as a whole instead of adding the one entry that
  // would fit.
  EXPECT_EQ(state.Show.ShowCount, 254);
  Click(0);
  Key(Qt::Key_C, Qt::ControlModifier);
  Key(Qt::Key_V, Qt::ControlModifier);  // one more fits
  EXPECT_EQ(state.Show.ShowCount, 255);
}

TEST_F(ShowEditingTest, EntriesCopiedInOneWindowArePastedWholeIntoAnother) {
  Shown();
  Click(2);
  Click(4, Qt::ControlModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  // Other programs see the clip paths as text, one line per copied entry, even when two entries
  // share a clip.
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(a + "\n" + a));

  TempDir otherDir;
  std::filesystem::copy_file(std::filesystem::path(VMB_DATA_DIR) / "pangolin.dat",
                             otherDir / "pangolin.dat");
  AppState otherState;
  otherState.AppDir = otherDir.path();
  RecordedPortAccess otherPorts;
  MainForm second(otherState, otherPorts.port);
  second.Start();
  // Put in without the window, so it is not in the history and the single undo below stops at this
  // entry.
  AddShowItem(otherState.Show, {9, 1, 1, 1, 1, 1, 0.5f, a});
  second.RedrawTimeline();
  second.editing().Paste->trigger();
  ASSERT_EQ(otherState.Show.ShowCount, 3);
  EXPECT_EQ(otherState.Show.ShowItems[2], state.Show.ShowItems[3]);
  EXPECT_EQ(otherState.Show.ShowItems[3], state.Show.ShowItems[5]);
  // Pasted entries become the selection.
  EXPECT_EQ(otherState.Show.Selection.entries, (std::vector<int>{2, 3}));
  second.history().stack().undo();
  EXPECT_EQ(otherState.Show.ShowCount, 1);
  EXPECT_EQ(state.Show.ShowCount, 6);  // each window has its own history
  // Copying is not an edit and leaves nothing to undo.
  EXPECT_FALSE(form->history().stack().canUndo());
}

TEST_F(ShowEditingTest, SaveAsAndOpenRecentKeepTheLastShowsAndDropOneThatIsGone) {
  Shown();
  {
    FileDialogAnswers answers(work.path(), {"first.lsp"});
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(answers.modes, "save ");
  }
  SaveAs("second.lsp");
  const std::string first = (work / "first.lsp").string(), second = (work / "second.lsp").string();
  // The latest save comes first.
  EXPECT_EQ(*ReadRecentShows(appDir.path()), (RecentShows{second, first}));

  RecentShowsMenu* recent = form->mnuOpenRecent;
  // The menu is filled when it is about to show, so the signal stands in for opening it.
  emit recent->aboutToShow();
  ASSERT_EQ(recent->actions().size(), 2);
  EXPECT_EQ(recent->actions()[0]->text(), "&1 " + QString::fromStdString(second));
  fs::remove(first);
  QString note;
  {
    OnModal box([&](QWidget& modal) {
      note = qobject_cast<QMessageBox*>(&modal)->text();
      qobject_cast<QMessageBox*>(&modal)->accept();
    });
    // Action names count from 0 while the labels count from 1, so this is the second item,
    // first.lsp. The menu was filled before the file was removed and still offers it.
    Find<QAction>("mnuRecent_1")->trigger();
  }
  EXPECT_EQ(note, "The show " + QString::fromStdString(first) +
                      " is gone; it has been taken off the list of recent shows.");
  EXPECT_EQ(*ReadRecentShows(appDir.path()), (RecentShows{second}));

  // The one that is there opens, after New.
  {
    OnModal question(AcceptEverything);
    form->mnuNew->trigger();
  }
  ASSERT_EQ(state.Show.ShowCount, 0);
  emit recent->aboutToShow();
  Find<QAction>("mnuRecent_0")->trigger();
  EXPECT_EQ(state.Show.ShowCount, 6);
  EXPECT_FALSE(state.Show.Changed);
  // Save As saves an empty show too.
  {
    OnModal question(AcceptEverything);
    form->mnuNew->trigger();
  }
  // An empty show is only its heading: 18 characters of text and the two-byte entry count.
  EXPECT_EQ(SaveAs("empty.lsp").size(), 20u);
}

// A show saved in the settings folder itself, whose lock the list of recent shows takes too:
// the save lets the folder go before the list is changed, so neither waits on the other.
TEST_F(ShowEditingTest, AShowSavedInTheSettingsFolderGoesOnTheRecentList) {
  Shown();
  {
    FileDialogAnswers answers(appDir.path(), {"kept.lsp"});
    form->fileCommands().SaveProjectAs();
    Activate();
  }
  const std::string kept = (appDir / "kept.lsp").string();
  // The 20 bytes of heading, then one fixed-size record for each of the six entries.
  EXPECT_EQ(ReadAllBytes(kept).size(), 20u + 6 * kProjectRecordSize);
  EXPECT_EQ(*ReadRecentShows(appDir.path()), (RecentShows{kept}));
}

}  // namespace
}  // namespace vmb::test
