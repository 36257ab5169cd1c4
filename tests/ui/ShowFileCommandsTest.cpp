#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "show/EditList.h"
#include "show/ProjectFile.h"
#include "show/track/MusicTrack.h"
#include "show/ui/SaveShow.h"
#include "show/ui/ShowFileCommands.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"
#include "tests/ui/FileDialogAnswers.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fixed time handed to the commands as their clock, so the text of a written edit list can be
// compared in full with EditListText for the same time.
const LocalDateTime kNoon{2025, 6, 1, 12, 0, 30};

// What a file dialog showed when it opened, and how the test answered it.
struct DialogSeen {
  QString objectName;
  QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
  QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
  QStringList filters;
  // Read before anything is typed, so this is the name the command itself offered.
  QStringList proposed;
  QString question;  // what the dialog asked before it replaced a file, if it asked
};

// Answers the next file dialog with `path`, or Cancel when it is empty. A question whether to
// replace an existing file gets `replace`; a dialog still open after a No is cancelled.
std::shared_ptr<std::optional<DialogSeen>> Answer(
    const QString& path, QMessageBox::StandardButton replace = QMessageBox::Yes) {
  // Shared between the caller and the timer, because the timer fires after this function has
  // returned. The optional stays empty until a file dialog is found, which is how a test tells
  // that none opened.
  auto seen = std::make_shared<std::optional<DialogSeen>>();
  // A zero timer runs at the next turn of an event loop. The command's modal dialog starts such a
  // loop, so the answer must be queued before the command is called; afterwards the command would
  // already be waiting for it.
  QTimer::singleShot(0, [seen, path, replace] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // With no file dialog on screen the answer is spent and the result stays empty.
    if (dialog == nullptr) return;
    *seen = DialogSeen{dialog->objectName(),  dialog->acceptMode(),    dialog->fileMode(),
                       dialog->nameFilters(), dialog->selectedFiles(), QString()};
    // What the dialog showed is already stored here, so a cancelled dialog can still be checked.
    if (path.isEmpty()) {
      dialog->reject();
      return;
    }
    // The name is typed into the dialog's name box, as a user would.
    const QFileInfo file(path);
    // The folder is set apart from the name, so the name box receives the bare file name and the
    // dialog joins the two.
    dialog->setDirectory(file.absolutePath());
    // The object name Qt's own file dialog widget gives its name box; a native system dialog would
    // have no such child.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (name == nullptr) return;
    name->setText(file.fileName());
    // Queued before accept, since accept does not return while the question about replacing a file
    // is open. If no question comes, this timer later finds no message box and leaves the question
    // text empty.
    QTimer::singleShot(0, [seen, replace] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      (*seen)->question = box->text();
      box->button(replace)->click();
    });
    // Called by name because accept is a protected slot of QFileDialog. Both objects live in this
    // thread, so the call runs at once and returns after any question has been answered.
    QMetaObject::invokeMethod(dialog, "accept");
    // After a No the dialog stays open for another name; without this the command would never
    // return and the test would hang.
    if (dialog->isVisible()) dialog->reject();
  });
  return seen;
}

// Holds one show and the commands that work on it, with a temporary folder for the files. Members
// are built in the order they are declared, so the show, history, messages and pump stand before
// the commands that are constructed from them.
class ShowFileCommandsTest : public testing::Test {
 protected:
  ShowFileCommandsTest() {
    window.setGeometry(100, 100, 600, 400);
    // Two frames and a closing section. Frame one is a 32-byte header and 4 points of 8 bytes, 64
    // bytes in all; frame two is a header and 2 points of 6 bytes, 44 in all. The size checks of
    // the export tests rest on these numbers.
    clip = IldaBuilder().FrameOf(0, 4).FrameOf(1, 2).End().WriteTo(dir / "clip.ild");
  }

  void AddEntries(int count) {
    // The repeat count is i + 1, so entries added by one call differ: with three, entry 2 shows
    // its frames twice. A later call starts again from 1. The sum 1 + 32 + 32 = 65 is where the
    // clip's second frame begins, counting bytes from 1.
    for (int i = 0; i < count; ++i)
      AddShowItem(state.Show, {9, std::uint8_t(i + 1), 1, 2, 1, 1 + 32 + 32, 0.25f, clip});
  }

  QString Path(const std::string& name) const {
    return QString::fromStdString((dir / name).string());
  }

  // Runs pending timers so that a dialog answer that found no dialog is used up.
  void Settle() { QApplication::processEvents(); }

  TempDir dir;
  QWidget window;
  AppState state;
  RecordingMessages messages;
  ScriptedEventPump pump;
  // Raised by the redraw callback, so a test can tell a command that changed the show from one
  // that left it alone.
  int redraws = 0;
  // The history's callback does nothing, as these tests look at the show itself.
  ShowHistory history{state.Show, [](const std::vector<int>&, bool) {}};
  ShowFileCommands commands{&window,
                            state.Show,
                            history,
                            state.WindowClosed,
                            messages,
                            pump,
                            [this] { ++redraws; },
                            [] { return kNoon; }};
  std::string clip;
};

TEST_F(ShowFileCommandsTest, NewAsksOnlyWhenTheShowHasEntries) {
  // The show is still empty: nothing is asked, yet the window is redrawn.
  commands.NewProject();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(redraws, 1);

  AddEntries(2);
  messages.answers = {MessageAnswer::No};
  commands.NewProject();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Create a new project?");
  EXPECT_EQ(messages.shown[0].title, "New project");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(state.Show.ShowCount, 2);
  // Still 1 from the first New, since a refused New does not redraw.
  EXPECT_EQ(redraws, 1);

  messages.answers = {MessageAnswer::Yes};
  commands.NewProject();
  EXPECT_EQ(state.Show.ShowCount, 0);
  EXPECT_EQ(state.Show.ShowItems[2].FrameRepeat, 2);  // the slots keep their contents
  EXPECT_EQ(redraws, 2);
}

TEST_F(ShowFileCommandsTest, SaveNewAndOpenRestoreTheShowThroughOneSharedDialog) {
  AddEntries(3);
  // A copy, because New and Open both change state.Show before the comparison at the end.
  const ShowState saved = state.Show;
  auto save = Answer(Path("show.lsp"));
  commands.SaveProject();
  ASSERT_TRUE(save->has_value());
  EXPECT_EQ((*save)->objectName, "CommonDialog1");
  EXPECT_EQ((*save)->mode, QFileDialog::AcceptSave);
  EXPECT_EQ((*save)->filters, QStringList{"Laser Show Projects *.LSP (*.lsp)"});
  // The file did not exist yet, so there was nothing to ask about.
  EXPECT_EQ((*save)->question, "");
  EXPECT_EQ(ReadAllBytes(dir / "show.lsp"), EncodeProject(saved));
  EXPECT_TRUE(messages.shown.empty());

  commands.NewProject();
  ASSERT_EQ(state.Show.ShowCount, 0);
  const int before = redraws;
  auto open = Answer(Path("show.lsp"));
  commands.OpenProject();
  ASSERT_TRUE(open->has_value());
  EXPECT_EQ((*open)->mode, QFileDialog::AcceptOpen);
  EXPECT_EQ((*open)->fileMode, QFileDialog::ExistingFile);
  // Open offers the name the save dialog was given, though New came in between.
  EXPECT_EQ((*open)->proposed, QStringList{Path("show.lsp")});
  EXPECT_EQ(state.Show.ShowCount, 3);
  // Entries are counted from 1, so the loop leaves out slot 0.
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(state.Show.ShowItems[std::size_t(i)], saved.ShowItems[std::size_t(i)]);
  EXPECT_EQ(redraws, before + 1);
  // The one message is the question of New; saving and opening added none.
  EXPECT_TRUE(messages.shown.size() == 1 && messages.shown[0].title == "New project");
}

TEST_F(ShowFileCommandsTest, OpeningAForeignFileReportsItAndKeepsTheShow) {
  AddEntries(2);
  state.Show.Changed = false;  // a saved show: Open asks nothing first
  // Plain text under a project's extension: the name passes the dialog's filter, and the contents
  // have to be refused.
  WriteAllBytes(dir / "notes.lsp", Bytes{'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'});
  auto open = Answer(Path("notes.lsp"));
  commands.OpenProject();
  ASSERT_TRUE(open->has_value());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "File damaged or was created by another program");
  EXPECT_EQ(messages.shown[0].title, "Error");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  EXPECT_EQ(state.Show.ShowCount, 2);
  EXPECT_EQ(redraws, 0);
}

// The window tells a project it cannot read, as one it cannot use, as damaged.
TEST_F(ShowFileCommandsTest, AProjectThatCannotBeReadIsToldAsDamagedAndKeepsTheShow) {
  AddEntries(2);
  state.Show.Changed = false;
  // One name is a directory and the other is never created, so reading fails in two different ways
  // that must give the same message.
  fs::create_directory(dir / "folder.lsp");
  for (const char* name : {"none.lsp", "folder.lsp"}) {
    SCOPED_TRACE(name);
    // Cleared in each pass, so the count of one below belongs to this name alone.
    messages.shown.clear();
    commands.OpenProjectAt((dir / name).string());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File damaged or was created by another program");
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(state.Show.ShowCount, 2);
  }
  EXPECT_EQ(redraws, 0);
}

TEST_F(ShowFileCommandsTest, EmptyShowsOpenNoDialogAndCancelDoesNothing) {
  // Open is left out here: these three commands write the show and have nothing to write while it
  // is empty.
  for (auto command : {&ShowFileCommands::SaveProject, &ShowFileCommands::WriteEditList,
                       &ShowFileCommands::ExportIlda}) {
    auto seen = Answer("");
    (commands.*command)();
    // The check below means something only once the timer has run; before that the result would be
    // empty even if a dialog could have been found.
    Settle();
    EXPECT_FALSE(seen->has_value());
  }
  AddEntries(1);
  state.Show.Changed = false;  // a saved show: Open asks nothing first
  for (auto command : {&ShowFileCommands::OpenProject, &ShowFileCommands::SaveProject,
                       &ShowFileCommands::WriteEditList, &ShowFileCommands::ExportIlda}) {
    auto seen = Answer("");
    (commands.*command)();
    EXPECT_TRUE(seen->has_value());
  }
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(state.Show.ShowCount, 1);
  EXPECT_EQ(redraws, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // clip.ild alone
}

TEST_F(ShowFileCommandsTest, TheEditListUsesItsFilterTheClockAndTheSharedName) {
  AddEntries(2);
  auto save = Answer(Path("show.lsp"));
  commands.SaveProject();
  // The name last chosen is offered with the dialog's own extension.
  auto list = Answer(Path("show list.txt"));
  commands.WriteEditList();
  ASSERT_TRUE(list->has_value());
  EXPECT_EQ((*list)->objectName, "CommonDialog1");
  EXPECT_EQ((*list)->filters, QStringList{"*.TXT (*.txt)"});
  EXPECT_EQ((*list)->proposed, QStringList{Path("show.txt")});
  const Bytes bytes = ReadAllBytes(dir / "show list.txt");
  // The list is written from the same show at the fixed time, so the whole text can be compared.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), EditListText(state.Show, kNoon));
  // The name goes back the other way too, and a Cancel keeps it.
  auto open = Answer("");
  commands.OpenProject();
  ASSERT_TRUE(open->has_value());
  EXPECT_EQ((*open)->proposed, QStringList{Path("show list.lsp")});
  auto again = Answer("");
  commands.SaveProject();
  ASSERT_TRUE(again->has_value());
  EXPECT_EQ((*again)->proposed, QStringList{Path("show list.lsp")});
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ShowFileCommandsTest, AProjectOpenedWithoutTheDialogIsTheNameTheDialogsOfferNext) {
  AddEntries(2);
  ASSERT_TRUE(SaveProjectFile(state.Show, (dir / "given.lsp").string()));
  // Empties the show, so the two entries found below must have come from the file.
  ClearShow(state.Show);
  // Opened as a start argument names it, relative to the current directory.
  const auto previous = fs::current_path();
  // The current directory belongs to the whole process, so it is changed just for this one call
  // and put back at once.
  fs::current_path(dir.path());
  commands.OpenProjectAt("given.lsp");
  fs::current_path(previous);
  ASSERT_EQ(state.Show.ShowCount, 2);
  auto save = Answer("");
  commands.SaveProject();
  ASSERT_TRUE(save->has_value());
  // The name was given as a relative path and the directory has been restored since, yet the offer
  // is the full path: the name must have been made absolute while opening.
  EXPECT_EQ((*save)->proposed, QStringList{Path("given.lsp")});
  auto list = Answer("");
  commands.WriteEditList();
  ASSERT_TRUE(list->has_value());
  EXPECT_EQ((*list)->proposed, QStringList{Path("given.txt")});

  // One that cannot be opened leaves the name as it was.
  WriteAllBytes(dir / "foreign.lsp", {1, 2, 3});
  commands.OpenProjectAt((dir / "foreign.lsp").string());
  ASSERT_EQ(messages.shown.size(), 1u);
  auto again = Answer("");
  commands.SaveProject();
  ASSERT_TRUE(again->has_value());
  EXPECT_EQ((*again)->proposed, QStringList{Path("given.lsp")});
}

// Each save dialog with the extension it gives and the command that runs it.
struct SaveCommand {
  const char* name;
  // A pointer to a member function, so one loop can run the same checks on each command, called as
  // (commands.*c.run)().
  void (ShowFileCommands::*run)();
  const char* suffix;
};
const SaveCommand kSaveCommands[] = {{"Save", &ShowFileCommands::SaveProject, ".lsp"},
                                     {"Edit list", &ShowFileCommands::WriteEditList, ".txt"},
                                     {"Export ILDA", &ShowFileCommands::ExportIlda, ".ild"}};

TEST_F(ShowFileCommandsTest, EverySaveDialogAsksBeforeItReplacesAFile) {
  AddEntries(2);
  // Three bytes that none of the commands would write, so an untouched file can be told from a
  // replaced one.
  const Bytes old = {1, 2, 3};
  for (const SaveCommand& c : kSaveCommands) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("kept") + c.suffix;
    WriteAllBytes(dir / name, old);
    messages.shown.clear();
    // After the No, Answer also cancels the dialog, so the command ends without a name and must
    // not write.
    auto no = Answer(Path(name), QMessageBox::No);
    (commands.*c.run)();
    ASSERT_TRUE(no->has_value());
    EXPECT_TRUE((*no)->question.contains("already exists")) << (*no)->question.toStdString();
    EXPECT_EQ(ReadAllBytes(dir / name), old);
    EXPECT_TRUE(messages.shown.empty());

    // The name typed without the extension is the same file, and asks the same.
    auto bare = Answer(Path("kept"), QMessageBox::No);
    (commands.*c.run)();
    ASSERT_TRUE(bare->has_value());
    EXPECT_TRUE((*bare)->question.contains("already exists")) << (*bare)->question.toStdString();
    EXPECT_EQ(ReadAllBytes(dir / name), old);
    EXPECT_FALSE(fs::exists(dir / "kept"));

    auto yes = Answer(Path(name), QMessageBox::Yes);
    (commands.*c.run)();
    ASSERT_TRUE(yes->has_value());
    EXPECT_FALSE((*yes)->question.isEmpty());
    // More than three bytes means that the old contents were replaced after the Yes.
    EXPECT_GT(fs::file_size(dir / name), old.size());
  }
}

TEST_F(ShowFileCommandsTest, ANameTypedWithoutAnExtensionGetsTheDialogsOwn) {
  AddEntries(1);
  for (const SaveCommand& c : kSaveCommands) {
    SCOPED_TRACE(c.name);
    // No file of that name exists with any of the three extensions when its pass begins, so no
    // question is expected.
    auto seen = Answer(Path("plain"));
    (commands.*c.run)();
    ASSERT_TRUE(seen->has_value());
    EXPECT_EQ((*seen)->question, "");
    EXPECT_TRUE(fs::exists(dir / (std::string("plain") + c.suffix)));
    EXPECT_FALSE(fs::exists(dir / "plain"));
  }
  // A show saved as "plain" is offered again by Open, under its filter.
  auto open = Answer("");
  commands.OpenProject();
  ASSERT_TRUE(open->has_value());
  EXPECT_EQ((*open)->proposed, QStringList{Path("plain.lsp")});
}

TEST_F(ShowFileCommandsTest, SavingAndOpeningMarkTheShowUnchangedAndTheEditListDoesNot) {
  AddEntries(2);
  // Adding an entry marks the show as changed, which the steps below depend on.
  ASSERT_TRUE(state.Show.Changed);
  auto save = Answer(Path("s.lsp"));
  commands.SaveProject();
  EXPECT_FALSE(state.Show.Changed);
  AddEntries(1);
  EXPECT_TRUE(state.Show.Changed);
  // The edit list is no project: the show stays changed.
  auto list = Answer(Path("s.txt"));
  commands.WriteEditList();
  ASSERT_TRUE(fs::exists(dir / "s.txt"));
  EXPECT_TRUE(state.Show.Changed);
  // The show is changed at this point, so Open asks first; Discard lets it go on to the file
  // dialog.
  messages.answers = {MessageAnswer::Discard};
  auto open = Answer(Path("s.lsp"));
  commands.OpenProject();
  // Two entries as saved, not the three in memory before Open, so the file really replaced the
  // show.
  EXPECT_EQ(state.Show.ShowCount, 2);
  EXPECT_FALSE(state.Show.Changed);
}

TEST_F(ShowFileCommandsTest, OpenAsksBeforeAChangedShowGoes) {
  // One entry in the file against three in the open show: the count alone tells afterwards which
  // of the two is there.
  ShowState other;
  AddShowItem(other, {9, 1, 1, 1, 1, 1, 0.25f, clip});
  ASSERT_TRUE(SaveProjectFile(other, (dir / "other.lsp").string()));
  struct Case {
    const char* what;
    MessageAnswer answer;
    QStringList names;  // typed into the file dialogs that come up, in turn
    // The dialogs expected, in order, in the form FileDialogAnswers records them: "save open " is
    // a save dialog followed by an open dialog.
    QString dialogs;
    // Whether other.lsp took the place of the show, and whether mine.lsp was written.
    bool opened, saved;
  };
  for (const Case& c : {
           Case{"Cancel keeps the show", MessageAnswer::Cancel, {}, "", false, false},
           Case{"Discard goes on to Open",
                MessageAnswer::Discard,
                {"other.lsp"},
                "open ",
                true,
                false},
           Case{"Save without a name runs the save dialog first",
                MessageAnswer::Save,
                {"mine.lsp", "other.lsp"},
                "save open ",
                true,
                true},
           Case{"a save dialog cancelled cancels Open",
                MessageAnswer::Save,
                {""},
                "save ",
                false,
                false},
       }) {
    SCOPED_TRACE(c.what);
    // Left behind by the case that saves; it would make the check for the saved file wrong in the
    // case after it.
    fs::remove(dir / "mine.lsp");
    state.Show = ShowState{};
    AddEntries(3);
    messages.shown.clear();
    messages.answers = {c.answer};
    // New commands for each case, so that no project name is known yet. With a name remembered
    // from an earlier case, Save would write there without a dialog.
    ShowFileCommands fresh{&window, state.Show, history, state.WindowClosed, messages, pump, [] {}};
    FileDialogAnswers answers(dir.path(), c.names);
    fresh.OpenProject();
    EXPECT_EQ(answers.modes, c.dialogs);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kSaveChangesQuestion);
    EXPECT_EQ(messages.shown[0].title, kProgramName);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::SaveDiscardCancel);
    EXPECT_EQ(state.Show.ShowCount, c.opened ? 1 : 3);
    // A show just opened is unchanged, while one that was kept still has its unsaved entries.
    EXPECT_EQ(state.Show.Changed, !c.opened);
    EXPECT_EQ(fs::exists(dir / "mine.lsp"), c.saved);
    if (c.saved) {
      // The file holds all three entries although the show in memory now has one, so saving came
      // before opening.
      EXPECT_EQ(ReadProjectFile((dir / "mine.lsp").string()).count, 3);
    }
  }
}

TEST_F(ShowFileCommandsTest, SaveBeforeOpenKeepsTheShowUnderItsNameAndAFailedSaveCancels) {
  fs::create_directory(dir / "shows");
  for (const char* name : {"a.lsp", "shows/b.lsp"}) {
    ShowState saved;
    AddShowItem(saved, {9, 1, 1, 1, 1, 1, 0.25f, clip});
    ASSERT_TRUE(SaveProjectFile(saved, (dir / name).string()));
  }
  // Gives the commands a project name, so the Save answer below has a place to write to.
  commands.OpenProjectAt((dir / "a.lsp").string());
  AddEntries(2);
  messages.answers = {MessageAnswer::Save};
  {
    // The inner block ends this object before the second set of answers is made further down.
    FileDialogAnswers answers(dir / "shows", {"b.lsp"});
    commands.OpenProject();
    // Saved where it came from, without a dialog; then b.lsp opened.
    EXPECT_EQ(answers.modes, "open ");
  }
  // One entry from a.lsp and the two added since.
  EXPECT_EQ(ReadProjectFile((dir / "a.lsp").string()).count, 3);
  EXPECT_EQ(state.Show.ShowCount, 1);

  // b.lsp's folder goes, so the show cannot be saved under its name any more.
  AddEntries(1);
  // The commands still remember shows/b.lsp as the project, so the next save has a name but no
  // folder to write in.
  fs::remove_all(dir / "shows");
  messages.shown.clear();
  messages.answers = {MessageAnswer::Save};
  // Ready to answer should Open go on after the failed save; the empty record below shows that no
  // dialog came up.
  FileDialogAnswers answers(dir.path(), {"a.lsp"});
  commands.OpenProject();
  Settle();
  EXPECT_EQ(answers.modes, "");
  // The first message is the question about changes, the second the failed save.
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].icon, MessageIcon::Error);
  EXPECT_NE(messages.shown[1].text.find("b.lsp"), std::string::npos) << messages.shown[1].text;
  // One entry from b.lsp and the one added. Had a.lsp been opened, the count would be 3.
  EXPECT_EQ(state.Show.ShowCount, 2);
  EXPECT_TRUE(state.Show.Changed);
}

// The visible popup windows: completion lists and the like.
int VisiblePopups() {
  int popups = 0;
  // A completion list is a window of its own and not part of the dialog's visible area, so it is
  // looked for among the top-level widgets.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->windowType() == Qt::Popup) ++popups;
  return popups;
}

TEST_F(ShowFileCommandsTest, NoCompletionListOutlivesTheOpenDialog) {
  AddEntries(1);
  // Both names begin with "alp", so the completer has two matches to list for what is typed below.
  for (const char* name : {"alpha.lsp", "alpine.lsp"}) {
    auto save = Answer(Path(name));
    commands.SaveProject();
  }
  window.show();
  bool popupSeen = false;
  // Capturing by reference works because OpenProject does not return until the dialog has closed,
  // so the locals are still alive.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    name->setFocus();
    name->clear();
    // The list offers both names until the third letter after "al" tells them apart.
    QTest::keyClicks(name, "alp");
    // Waits with the event loop running, since the completer gets its names from a directory
    // listing that arrives later; gives up after three seconds.
    popupSeen = QTest::qWaitFor([] { return VisiblePopups() > 0; }, 3000);
    QTest::keyClicks(name, "ha.lsp");
    QTest::keyClick(name, Qt::Key_Return);
    if (dialog->isVisible()) dialog->reject();
  });
  commands.OpenProject();
  // Without a list having been open, finding none at the end would prove nothing.
  ASSERT_TRUE(popupSeen);
  // A directory listing that ends after the dialog closed opens nothing either.
  QTest::qWait(300);
  EXPECT_EQ(VisiblePopups(), 0);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ShowFileCommandsTest, ExportShowsProgressThenShowSaved) {
  AddEntries(3);
  std::vector<int> progress;
  std::vector<bool> visible;
  // The callback is set for pump calls 1 to 7, and each one notes what the progress window shows
  // at that moment.
  for (int call = 1; call <= 7; ++call)
    pump.At(call, [&] {
      auto* saveShow = window.findChild<SaveShow*>("SaveShow");
      ASSERT_NE(saveShow, nullptr);
      progress.push_back(saveShow->ProgressBar1->value());
      visible.push_back(saveShow->isVisible());
    });
  auto seen = Answer(Path("out.ild"));
  commands.ExportIlda();
  ASSERT_TRUE(seen->has_value());
  EXPECT_EQ((*seen)->objectName, "CommonDialog2");
  EXPECT_EQ((*seen)->filters, QStringList{"Complete Laser Shows *.ILD (*.ild)"});
  EXPECT_EQ((*seen)->mode, QFileDialog::AcceptSave);
  // Starts at 0, then two calls for each of the three entries, in whole percent rounded down: 100
  // / 3 = 33, 200 / 3 = 66, 300 / 3 = 100.
  EXPECT_EQ(progress, (std::vector<int>{0, 33, 33, 66, 66, 100, 100}));
  EXPECT_EQ(visible, std::vector<bool>(7, true));
  // The window is gone and not merely hidden, as it can no longer be found among the children.
  EXPECT_EQ(window.findChild<SaveShow*>("SaveShow"), nullptr);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Show saved");
  EXPECT_EQ(messages.shown[0].title, "Export");
  EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
  // Entry i repeats both frames i times: 2 + 4 + 6 frames of 32 + 32 and 32 + 12 bytes.
  EXPECT_EQ(fs::file_size(dir / "out.ild"), std::uintmax_t((1 + 2 + 3) * (64 + 44)));
}

TEST_F(ShowFileCommandsTest, TheExportDialogsTickWritesTheStandardForm) {
  AddEntries(1);
  // Entry 1: its two frames once each, then an end section; the tick stays for the next export.
  commands.CommonDialog2().findChild<QCheckBox*>("ChkStandardExport")->setChecked(true);
  // Two exports with the box ticked once, to show that the tick outlasts an export.
  for (const char* name : {"standard.ild", "again.ild"}) {
    SCOPED_TRACE(name);
    auto seen = Answer(Path(name));
    commands.ExportIlda();
    const Bytes file = ReadAllBytes(dir / name);
    // Two frames of 64 and 44 bytes and a 32-byte header as the end section: 140 bytes.
    ASSERT_EQ(file.size(), std::size_t(64 + 44 + 32));
    // In an ILDA header the frame number is a big-endian pair at offsets 26 and 27, so byte 27 is
    // its low half.
    EXPECT_EQ(file[27], 0) << "the first frame is numbered 0";
    EXPECT_EQ(file[64 + 27], 1);
    const std::size_t end = 64 + 44;
    // Counted from the start of the end section, bytes 24 and 25 hold the number of points, 27 the
    // low half of the frame number and 29 the low half of the frame total: no points, number 2
    // after frames 0 and 1, total 2.
    EXPECT_EQ((Bytes{file[end + 24], file[end + 25], file[end + 27], file[end + 29]}),
              (Bytes{0, 0, 2, 2}))
        << "an end section with no points, numbered on";
  }
  // Without the tick the file ends after the second frame, 108 bytes, with no end section.
  commands.CommonDialog2().findChild<QCheckBox*>("ChkStandardExport")->setChecked(false);
  auto seen = Answer(Path("own.ild"));
  commands.ExportIlda();
  EXPECT_EQ(fs::file_size(dir / "own.ild"), std::uintmax_t(64 + 44));
}

TEST_F(ShowFileCommandsTest, ASecondExportIsIgnoredWhileOneRuns) {
  AddEntries(2);
  std::shared_ptr<std::optional<DialogSeen>> second;
  // The pump is called from inside the running export, so this starts a second one while the first
  // is still on the stack.
  pump.At(2, [&] {
    second = Answer(Path("second.ild"));
    commands.ExportIlda();
  });
  auto first = Answer(Path("first.ild"));
  commands.ExportIlda();
  // Lets the answer meant for the second dialog fire, so that its empty result counts.
  Settle();
  ASSERT_TRUE(first->has_value());
  // Set inside the pump callback; a null pointer would mean the second export was never tried.
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->has_value());
  EXPECT_TRUE(fs::exists(dir / "first.ild"));
  EXPECT_FALSE(fs::exists(dir / "second.ild"));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Show saved");
}

TEST_F(ShowFileCommandsTest, AFailedExportIsReportedInsteadOfShowSaved) {
  AddEntries(2);
  state.Show.ShowItems[2].FilePath = FixedPath((dir / "gone.ild").string());
  // An older export is in place, and the default Yes agrees to replace it. The failure must still
  // leave these bytes as they are.
  WriteAllBytes(dir / "out.ild", Bytes{1, 2, 3});
  auto seen = Answer(Path("out.ild"));
  commands.ExportIlda();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].title, "Error");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  // Searching backwards from position 0 can match only at the very start, so 0 means the text
  // begins with these words.
  EXPECT_EQ(messages.shown[0].text.rfind("The show was not exported. Show item 2 (", 0), 0u)
      << messages.shown[0].text;
  EXPECT_EQ(ReadAllBytes(dir / "out.ild"), (Bytes{1, 2, 3}));
  EXPECT_EQ(window.findChild<SaveShow*>("SaveShow"), nullptr);
}

// The show opens without music it cannot play, but keeps the track for the next save.
TEST_F(ShowFileCommandsTest, ATrackWhoseAudioIsGoneIsToldAndKeptForTheNextSave) {
  AddEntries(1);
  auto save = Answer(Path("show.lsp"));
  commands.SaveProject();
  const std::string project = (dir / "show.lsp").string();
  // Puts a track file beside the project that names audio which does not exist.
  ASSERT_TRUE(WriteTrackFile(project, {"gone.wav", 20}));
  commands.OpenProjectAt(project);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find("The music track " + (dir / "gone.wav").string() +
                                        " cannot be played ("),
            std::string::npos)
      << messages.shown[0].text;
  // The file names gone.wav alone; once opened, the track holds the full path in the project's
  // folder.
  EXPECT_EQ(state.Show.Track, (MusicTrack{(dir / "gone.wav").string(), 20}));
  EXPECT_FALSE(state.Show.Changed);

  // The project exists already, so the default Yes answers the question about replacing it.
  auto again = Answer(Path("show.lsp"));
  commands.SaveProjectAs();
  const TrackReading kept = ReadTrackFile(project);
  // Written back as the bare name, so reading and saving undo each other's change to the path.
  EXPECT_EQ(kept.track, (MusicTrack{"gone.wav", 20}));

  // A damaged track file is told, and the show opens without a track.
  WriteAllBytes(dir / "show.lsp.track", Bytes{'x', '\n'});
  messages.shown.clear();
  commands.OpenProjectAt(project);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find("cannot be used"), std::string::npos);
  EXPECT_EQ(state.Show.Track, std::nullopt);
  EXPECT_EQ(state.Show.ShowCount, 1);
}

TEST(SaveShowTest, IsABorderlessToolWindowCentredOnItsOwner) {
  QWidget owner;
  owner.setGeometry(200, 150, 800, 600);
  owner.show();
  SaveShow saveShow(&owner);
  EXPECT_TRUE(saveShow.windowFlags() & Qt::FramelessWindowHint);
  // The window type shares its bits with the hints, so the mask is needed to compare the type
  // alone.
  EXPECT_EQ(saveShow.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_EQ(saveShow.windowTitle(), "Saving Show");
  EXPECT_EQ(saveShow.ProgressBar1->minimum(), 0);
  EXPECT_EQ(saveShow.ProgressBar1->maximum(), 100);
  EXPECT_EQ(saveShow.ProgressBar1->value(), 0);
  EXPECT_EQ(saveShow.Label1->text(), "Saving, please wait...");
  EXPECT_EQ(saveShow.Label1->alignment(), Qt::AlignCenter);
  saveShow.Open();
  EXPECT_TRUE(saveShow.isVisible());
  // Checked after Open, since the layout has placed the children once the window is shown.
  EXPECT_GT(saveShow.Label1->y(), saveShow.ProgressBar1->y());
  // Up to two pixels apart in all, as halving an odd width or height rounds the centre.
  EXPECT_LE((saveShow.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(),
            2);
  saveShow.SetProgress(66);
  EXPECT_EQ(saveShow.ProgressBar1->value(), 66);
  saveShow.Close();
  EXPECT_FALSE(saveShow.isVisible());
}

using MainFormShowFilesTest = MainFormFixture;

TEST_F(MainFormShowFilesTest, TheMenuItemsReachTheCommands) {
  MainForm& window = StartForm();
  AddShowItem(state.Show, {9, 1, 1, 1, 1, 1, 0, "/x.ild"});
  bool asked = false;
  // Here the form brings up a message box of its own, so it has to be clicked from a timer inside
  // its event loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    asked = box->text() == "Create a new project?" && box->windowTitle() == "New project";
    box->button(QMessageBox::Yes)->click();
  });
  window.mnuNew->trigger();
  EXPECT_TRUE(asked);
  EXPECT_EQ(state.Show.ShowCount, 0);

  for (QAction* action : {window.mnuOpen, window.mnuSave, window.mnuEditList, window.mnuExport}) {
    SCOPED_TRACE(action->objectName().toStdString());
    // Three of these commands open no dialog for an empty show, so an entry is added before each
    // one.
    AddShowItem(state.Show, {9, 1, 1, 1, 1, 1, 0, "/x.ild"});
    // A saved show: Open goes straight to its dialog.
    state.Show.Changed = false;
    // Each dialog is cancelled, so the clip named by the entry need not exist.
    auto seen = Answer("");
    action->trigger();
    EXPECT_TRUE(seen->has_value());
  }
}

}  // namespace
}  // namespace vmb::test
