/*
 * Checks how command line arguments are parsed and what the window shows after a launch with them.
 * The parsing tests call the parser alone; the fixture's tests build a real window over a
 * temporary settings folder and a folder of small clips, then look at its labels, its state and
 * the files on disk. A modal message box or dialog holds the launching call in an event loop of
 * its own, so whatever answers it is a timer that must be started before that call.
 */
#include "app/ui/Launch.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>

#include "app/ui/MainForm.h"
#include "base/EndSignals.h"
#include "base/Version.h"
#include "base/ui/ElidedLabel.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"
#include "tests/ui/EachPass.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;

TEST(LaunchArguments, AreReadAsTheDesktopEntryAndTheManualPageGiveThem) {
  // A case that leaves out audioNone expects false, so the rows without an audio option also check
  // the default.
  struct Case {
    QStringList arguments;
    std::optional<fs::path> settings;
    std::optional<std::string> target;
    bool audioNone = false;
  };
  // A target is expected back exactly as typed: "clips" stays relative and is not resolved against
  // the current directory. Spelling out the default audio gives the same result as no option.
  for (const Case& c : {
           Case{{"vortimundelbrasque"}, std::nullopt, std::nullopt},
           Case{{"vortimundelbrasque", "/shows/a.lsp"}, std::nullopt, "/shows/a.lsp"},
           Case{{"vortimundelbrasque", "--settings", "/s", "clips"}, fs::path("/s"), "clips"},
           Case{{"vortimundelbrasque", "--settings=/s"}, fs::path("/s"), std::nullopt},
           Case{{"vortimundelbrasque", "--audio", "none", "a.lsp"}, std::nullopt, "a.lsp", true},
           Case{{"vortimundelbrasque", "--audio=default"}, std::nullopt, std::nullopt},
       }) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const auto parsed = ParseLaunchArguments(c.arguments);
    ASSERT_TRUE(std::holds_alternative<LaunchArguments>(parsed));
    EXPECT_EQ(std::get<LaunchArguments>(parsed).settings, c.settings);
    EXPECT_EQ(std::get<LaunchArguments>(parsed).target, c.target);
    EXPECT_EQ(std::get<LaunchArguments>(parsed).audioNone, c.audioNone);
  }
}

TEST(LaunchArguments, TheManualPageNamesEveryOptionTheHelpLists) {
  const std::vector<std::uint8_t> bytes =
      ReadAllBytes(fs::path(VMB_DATA_DIR) / "man/vortimundelbrasque.1");
  const std::string page(bytes.begin(), bytes.end());
  const std::string help =
      std::get<LaunchExit>(ParseLaunchArguments({"vortimundelbrasque", "--help"})).text;
  // Matches an option only at the start of an indented help line, with or without a short form
  // before it: "  -h, --help" captures "help". An option mentioned inside a description is not
  // matched.
  const std::regex option(R"((?:^|\n) +(?:-\w, )?--([a-z-]+))");
  int options = 0;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it, ++options) {
    if ((*it)[1] == "help-all") continue;  // Qt's own
    // The page's source writes each hyphen as a backslash and a hyphen, so "settings" is searched
    // for as \-\-settings, and a hyphen inside a name is escaped the same way.
    std::string roff = "\\-\\-" + std::regex_replace((*it)[1].str(), std::regex("-"), "\\-");
    EXPECT_NE(page.find(roff), std::string::npos) << roff;
  }
  // Without this, a change in the help's layout that made the pattern match nothing would let the
  // test pass with no option checked. The count includes the skipped help-all, since the loop's
  // increment still runs after continue.
  EXPECT_GE(options, 3) << help;
}

TEST(LaunchArguments, HelpVersionAndMistakesEndTheProgram) {
  struct Case {
    QStringList arguments;
    int status;
    std::string says;
  };
  // Each text is only searched for within the output. Help and version end with status 0, a
  // mistake with 2.
  for (const Case& c : {
           Case{{"p", "--help"}, 0, "--settings <DIR>"},
           // The argument's names stand whole in its description, none broken in two.
           Case{{"p", "--help"}, 0, "A FOLDER to browse, a PROJECT.lsp to open, or a FILE.ild"},
           Case{{"p", "--version"}, 0, std::string("vortimundelbrasque ") + kVersion + "\n"},
           Case{{"p", "a.ild", "b.ild"}, 2, "at most one"},
           Case{{"p", "--colour"}, 2, "colour"},
           Case{{"p", "--settings"}, 2, "settings"},
           Case{{"p", "--audio", "loud"}, 2, "--audio takes default or none, not loud"},
       }) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const auto parsed = ParseLaunchArguments(c.arguments);
    ASSERT_TRUE(std::holds_alternative<LaunchExit>(parsed));
    EXPECT_EQ(std::get<LaunchExit>(parsed).status, c.status);
    EXPECT_NE(std::get<LaunchExit>(parsed).text.find(c.says), std::string::npos)
        << std::get<LaunchExit>(parsed).text;
  }
}

class LaunchTest : public MainFormFixture {
 protected:
  // Writes c10.ild to c23.ild, so a file's index is its number less 10. The file at index i has 3
  // + i points, which lets a test tell from the point count which clip was loaded.
  LaunchTest() {
    fs::create_directory(clips);
    for (int i = 0; i < 14; ++i)
      IldaBuilder().FrameOf(1, 3 + i).End().WriteTo(clips /
                                                    ("c" + std::to_string(10 + i) + ".ild"));
  }

  // Launches in the fixture's folder, from an empty current directory; the texts of the
  // message boxes shown meanwhile are collected and each box closed.
  void LaunchWith(const std::optional<std::string>& target, SettingsFolder folder = {}) {
    // A default SettingsFolder has an empty path, which stands here for the fixture's own folder
    // with no problem to report.
    if (folder.path.empty()) folder = {appDir.path(), SettingsFolderKind::Given, {}};
    const fs::path previous = fs::current_path();
    fs::current_path(empty.path());
    // Has to come before Launch, which does not return while a box waits for its answer.
    CloseBoxes();
    form = std::make_unique<MainForm>(state, port);
    Launch(*form, folder, target);
    fs::current_path(previous);
    // Ends the chain of timers: one already waiting fires once more, sees false and starts no
    // other.
    closing = false;
  }

  void CloseBoxes() {
    // A single shot that starts itself again, because one launch may show several boxes and the
    // next can come up only after this one is accepted.
    QTimer::singleShot(10, &boxCloser, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes.push_back(box->text().toStdString());
        box->accept();
      }
      if (closing) CloseBoxes();
    });
  }

  QString Directory() { return Find<ElidedLabel>("LblDirectory")->fullText(); }

  TempDir empty;
  // Built from the base class's appDir, which exists before this class's members are set up.
  fs::path clips = appDir / "clips";
  std::vector<std::string> boxes;
  bool closing = true;
  // The timers' context: a timer still waiting when the test ends goes with it.
  QObject boxCloser;
};

TEST_F(LaunchTest, AFolderIsBrowsed) {
  // The slash at the end is dropped in the label, and the last of the 14 files has index 13.
  LaunchWith(clips.string() + "/");
  EXPECT_EQ(Directory().toStdString(), clips.string());
  EXPECT_EQ(state.Browser.LastFileIndex, 13);
  EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST_F(LaunchTest, TheFolderListedWhileTheWindowIsBuiltIsTheOneBrowsed) {
  const fs::path previous = fs::current_path();
  fs::current_path(empty.path());
  struct Case {
    std::optional<std::string> target;
    fs::path folder;
    std::size_t files;
  };
  // A clip stands for the folder it lies in. A project does not: it leaves the current directory
  // to be browsed, as no target does, which is why the last two cases find 0 files.
  for (const Case& c :
       {Case{clips.string(), clips, 14}, Case{(clips / "c12.ild").string(), clips, 14},
        Case{(appDir / "show.lsp").string(), empty.path(), 0},
        Case{std::nullopt, empty.path(), 0}}) {
    SCOPED_TRACE(c.target.value_or("(none)"));
    // Waits for the listing, so the current directory is not put back while a listing may still
    // depend on it.
    const FileList listed = ListStartFolder(c.target).get();
    EXPECT_EQ(listed.directory, c.folder.string());
    EXPECT_EQ(listed.names.size(), c.files);
  }
  fs::current_path(previous);

  // Handed to the window, it is what the browser shows.
  form = std::make_unique<MainForm>(state, port);
  // The listing is handed over before Launch, which is given the same target.
  form->BrowseAtStart(ListStartFolder(clips.string()));
  Launch(*form, {appDir.path(), SettingsFolderKind::Given, {}}, clips.string());
  EXPECT_EQ(Directory().toStdString(), clips.string());
  EXPECT_EQ(state.Browser.LastFileIndex, 13);
}

TEST_F(LaunchTest, AnIldaFileIsShownWithItsFolderAtItsRow) {
  LaunchWith((clips / "c22.ild").string());  // index 12: row 2, slot 0
  EXPECT_EQ(Directory().toStdString(), clips.string());
  // Index 12 is 2 x 6 + 0 with six clips to a row. The 15 points below are 3 + 12.
  EXPECT_EQ(Find<QScrollBar>("VScroll1")->value(), 2);
  EXPECT_EQ(state.Browser.SelectedFile, (clips / "c22.ild").string());
  EXPECT_EQ(form->frame1->title(), "Preview: c22.ild");
  EXPECT_EQ(Find<QLabel>("LblPoints")->text(), "Points 15");
}

TEST_F(LaunchTest, AFileTheBrowserDoesNotListIsToldAndItsFolderStillBrowsed) {
  LaunchWith((clips / "gone.ild").string());
  EXPECT_EQ(Directory().toStdString(), clips.string());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find((clips / "gone.ild").string()), std::string::npos) << boxes[0];
  EXPECT_EQ(state.Browser.SelectedFile, "");
}

TEST_F(LaunchTest, AProjectOpensAsFileOpenOpensIt) {
  // The upper-case ending also checks that a project is recognised whatever the case of its
  // extension.
  const std::string project = (appDir / "show.LSP").string();
  for (const char* clip : {"c10.ild", "c13.ild"})
    ASSERT_EQ(RunVmb({"add", project, (clips / clip).string()}).exitCode, 0);
  LaunchWith(project);
  EXPECT_EQ(state.Show.ShowCount, 2);
  // Show items count from 1, so the second clip added is item 2.
  EXPECT_EQ(state.Show.ShowItems[2].Path(), (clips / "c13.ild").string());
  EXPECT_EQ(boxes, std::vector<std::string>{});

  // Three bytes are no project. The first launch left boxes empty, so the one message comes from
  // this file.
  WriteAllBytes(appDir / "bad.lsp", {1, 2, 3});
  LaunchWith((appDir / "bad.lsp").string());
  EXPECT_EQ(boxes, std::vector<std::string>{"File damaged or was created by another program"});
}

TEST_F(LaunchTest, ASettingsFolderThatCouldNotBeMadeIsToldAndTheBuiltInDataUsed) {
  TempDir home;
  // A plain file where a parent folder is needed: no directory can be created beneath it, which
  // forces the fallback.
  WriteAllBytes(home / "taken", {});
  const fs::path bin = appDir / "bin";
  fs::create_directories(appDir / "share/vortimundelbrasque");
  fs::copy_file(appDir / "pangolin.dat", appDir / "share/vortimundelbrasque/pangolin.dat");
  // With the palette moved out of appDir, the colours checked below cannot have come from there.
  fs::remove(appDir / "pangolin.dat");
  const SettingsFolder folder =
      ResolveSettingsFolder({std::nullopt, bin, InstalledDataFolder(bin), (home / "taken").string(),
                             home.path(), home.path()});
  LaunchWith(clips.string(), folder);
  // One message: the start-up writes its missing files into the folder of copies.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], folder.problem);
  EXPECT_NE(boxes[0].find((home / "taken/vortimundelbrasque").string()), std::string::npos);
  EXPECT_EQ(state.AppDir, folder.path);
  EXPECT_EQ(folder.path.parent_path(), home.path());
  EXPECT_TRUE(fs::exists(folder.path / "dac.dat"));
  // Nothing was written into the install.
  std::vector<std::string> installed;
  for (const auto& entry : fs::directory_iterator(appDir / "share/vortimundelbrasque"))
    installed.push_back(entry.path().filename().string());
  EXPECT_EQ(installed, std::vector<std::string>{"pangolin.dat"});
  // The installed palette was read: its colour 1 is not black.
  EXPECT_NE(state.Colors.PreviewPalette[1], 0);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(state.Browser.LastFileIndex, 13);
}

// The names and bytes of the files in `folder`.
std::map<std::string, std::vector<std::uint8_t>> Contents(const fs::path& folder) {
  // Sorted by name, so two snapshots compare equal whatever order the directory is read in.
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadAllBytes(entry.path());
  return files;
}

TEST_F(LaunchTest, WithNoFolderToKeepThemTheSettingsDialogsRefuseEveryChange) {
  const fs::path bin = appDir / "bin";
  const fs::path installed = appDir / "share/vortimundelbrasque";
  fs::create_directories(installed);
  for (const char* name : {"pangolin.dat", "calibrate.dat"})
    fs::copy_file(appDir / name, installed / name);
  // No settings folder is given, and the last path does not exist. The assertion below makes sure
  // this really gives the read-only kind before the dialogs are tried.
  const SettingsFolder folder = ResolveSettingsFolder(
      {std::nullopt, bin, InstalledDataFolder(bin), std::nullopt, std::nullopt, appDir / "none"});
  ASSERT_EQ(folder.kind, SettingsFolderKind::ReadOnly);
  LaunchWith(clips.string(), folder);
  ASSERT_EQ(boxes, std::vector<std::string>{folder.problem});
  // The installed palette is read where it lies.
  EXPECT_NE(state.Colors.PreviewPalette[1], 0);
  for (const char* name : {"general.dat", "dac.dat", "PaletteTTL.dat"})
    EXPECT_FALSE(fs::exists(installed / name)) << name << ": start-up writes nothing there";
  // Taken after start-up, so a later difference can only come from the dialogs.
  const auto before = Contents(installed);
  const DacSettings dac = state.Dac;

  for (QAction* menu : {form->mnuDAC, form->mnuColorRemap, form->mnuOptions}) {
    SCOPED_TRACE(menu->objectName().toStdString());
    boxes.clear();
    bool pressed = false;
    // Started before the menu is triggered, since trigger returns only when the dialog closes. The
    // passes go: dialog seen, OK queued; refusal box recorded and accepted; dialog seen again,
    // rejected, and the stepping stops.
    EachPass okThenClose([&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return false;
      // Tested first because the box lies over the dialog and is then the active modal widget;
      // otherwise it would be rejected in the dialog's place.
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes.push_back(box->text().toStdString());
        box->accept();
        return false;
      }
      if (!pressed) {
        pressed = true;
        // Pressed once this pass is over, since OK's message box runs a loop of its own.
        QMetaObject::invokeMethod(modal->findChild<QPushButton*>("CmdOK"), "click",
                                  Qt::QueuedConnection);
        return false;
      }
      // Still open after the refusal: Cancel is left.
      qobject_cast<QDialog*>(modal)->reject();
      return true;
    });
    menu->trigger();
    EXPECT_TRUE(okThenClose.Done());
    // Exactly one refusal per dialog; boxes was cleared at the start of this round.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], SettingsWritable(folder).message());
  }
  EXPECT_EQ(Contents(installed), before);
  EXPECT_EQ(state.Dac, dac);
}

// A signal while the launch's message box waits for its answer closes the box and the window
// without opening what the program was started with, and the shut-down runs.
TEST_F(LaunchTest, ASignalDuringTheLaunchsMessageBoxEndsItAndShutsDown) {
  const std::string project = (appDir / "show.lsp").string();
  ASSERT_EQ(RunVmb({"add", project, (clips / "c10.ild").string()}).exitCode, 0);
  // Handling must be in place before the signal is raised, as SIGTERM's default action would end
  // the test program itself.
  InstallFileSignalHandling();
  const SignalStop signalStop;
  state.SignalStop = &signalStop.flag();
  QObject context;
  QTimer::singleShot(10, &context, [] {
    // Raised only while a box is up. If none came, no signal would be sent and the check of
    // signal() would fail.
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) ::raise(SIGTERM);
  });
  form = std::make_unique<MainForm>(state, port);
  // The problem text is what brings up the box that the signal interrupts.
  Launch(*form, {appDir.path(), SettingsFolderKind::BuiltIn, "The settings folder is gone."},
         project, &signalStop);
  EXPECT_EQ(signalStop.signal(), SIGTERM);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(state.WindowClosed);
  EXPECT_FALSE(form->isVisible());
  // The project holds one clip, so a count of 0 shows it was not opened.
  EXPECT_EQ(state.Show.ShowCount, 0);
  // Guards back(), which must not be called on an empty list. The last write has to be the parking
  // one, so nothing is sent to the port after it.
  ASSERT_FALSE(recording->writes.empty());
  EXPECT_EQ(recording->writes.back(), (RecordingPort::Write{2, kControlParked}));
  EXPECT_FALSE(port.SetPortVal(0, 0, 1));  // released
}

TEST_F(LaunchTest, TheAboutBoxSaysWhichSettingsFolderIsInUse) {
  LaunchWith(std::nullopt, {appDir.path(), SettingsFolderKind::Portable, {}});
  QString line;
  // Queued before the trigger and run inside the About box's loop. The text is copied out before
  // the box is closed, and a missing label leaves the line empty, which fails the comparison.
  QTimer::singleShot(0, [&] {
    QWidget* about = QApplication::activeModalWidget();
    ASSERT_NE(about, nullptr);
    if (auto* label = about->findChild<QLabel*>("LblSettingsFolder")) line = label->text();
    about->close();
  });
  form->mnuAbout->trigger();
  EXPECT_EQ(line.toStdString(), "Settings folder: " + appDir.path().string() + " (portable copy)");
}

}  // namespace
}  // namespace vmb::test
