/*
 * Runs the main window over a temporary folder of ILDA files and checks that the thumbnail page
 * follows the folder when files are added, moved in or removed, and when the same folder is chosen
 * again. A test writes its files, starts the form on them, changes the disk, then compares labels,
 * scroll bar and state.Browser. In the first two tests the change has to reach the form through
 * its own events, so they wait with Eventually before reading the rest.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/ui/NewPath.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;

class BrowserRereadTest : public MainFormFixture {
 protected:
  // f01.ild ... each of one 3D frame.
  void WriteFiles(int first, int last) {
    for (int i = first; i <= last; ++i) WriteFile(work / Name(i));
  }
  // The number is padded to two digits so that name order is number order up to 99: 7 gives
  // f07.ild, which sorts before f16.ild.
  static std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.ild", i);
    return name;
  }
  static void WriteFile(const fs::path& path) { IldaBuilder().FrameOf(0, 4).End().WriteTo(path); }

  QString Text(const QString& name) { return form->findChild<QLabel*>(name)->text(); }
  QScrollBar* Bar() { return Find<QScrollBar>("VScroll1"); }
  // Lets the window's events run until `done` holds, for at most five seconds.
  static bool Eventually(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

  TempDir work;
};

TEST_F(BrowserRereadTest, AFileAddedToTheListedDirectoryShowsOnThePageOnView) {
  WriteFiles(1, 16);
  StartForm(work.path());
  // A row holds six files, so row 2 starts at index 2 * 6 = 12, which is f13. Sixteen files end at
  // index 15 in slot 3, which leaves slot 4 empty for the seventeenth.
  Bar()->setValue(2);
  ASSERT_EQ(Text("LblNumber_0"), "f13.ild");
  ASSERT_EQ(Text("LblNumber_4"), "");

  WriteFile(work / Name(17));
  EXPECT_TRUE(Eventually([&] { return Text("LblNumber_4") == "f17.ild"; }));
  EXPECT_EQ(Bar()->value(), 2);
  EXPECT_EQ(Text("LblNumber_0"), "f13.ild");
  EXPECT_EQ(state.Browser.LastFileIndex, 16);

  // Moved in from elsewhere, the way a file manager copies and renames.
  TempDir elsewhere;
  WriteFile(elsewhere / "f18.ild");
  fs::rename(elsewhere / "f18.ild", work / "f18.ild");
  EXPECT_TRUE(Eventually([&] { return Text("LblNumber_5") == "f18.ild"; }));
  EXPECT_EQ(Bar()->maximum(), 3);  // 17 / 6 = 2.8 gives 3
}

TEST_F(BrowserRereadTest, RemovedFilesLeaveThePageAndTheLastRowStaysInRange) {
  WriteFiles(1, 16);
  StartForm(work.path());
  Bar()->setValue(2);
  for (int i = 9; i <= 16; ++i) fs::remove(work / Name(i));
  // The files go one at a time, so the wait is for the final index of 7, not for the first change
  // seen.
  EXPECT_TRUE(Eventually([&] { return state.Browser.LastFileIndex == 7; }));
  // 7 / 6 = 1.17 gives 1. The bar stood at 2 and has to come down with its maximum; row 1 then
  // starts at index 6, f07.
  EXPECT_EQ(Bar()->maximum(), 1);
  EXPECT_EQ(Bar()->value(), 1);
  EXPECT_EQ(state.Browser.ScrollValue, 1);
  EXPECT_EQ(Text("LblNumber_0"), "f07.ild");
  EXPECT_EQ(Text("LblNumber_1"), "f08.ild");
  EXPECT_EQ(Text("LblNumber_2"), "");
}

TEST_F(BrowserRereadTest, ChoosingTheListedDirectoryAgainReadsItAgain) {
  WriteFiles(1, 2);
  StartForm(work.path());
  QString found;
  bool okEnabled = false;
  // Queued before the click, because the dialog is modal and the click does not return until it
  // closes.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<NewPath*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->Directory(), work.path().string());
    // Written while the dialog is already open, so a count of 5 can come only from a later read.
    WriteFiles(3, 5);
    QTreeWidgetItem* open = dialog->Dir1->currentItem();
    ASSERT_NE(open, nullptr);
    const QRect at = dialog->Dir1->visualItemRect(open);
    QTest::mouseClick(dialog->Dir1->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(dialog->Dir1->viewport(), Qt::LeftButton, {}, at.center());
    found = dialog->LblFileNumber->text();
    okEnabled = dialog->CmdOK->isEnabled();
    // Cancel stands in when OK is disabled, so the modal loop ends and the expectations below
    // report the failure.
    QTest::mouseClick(okEnabled ? dialog->CmdOK : dialog->CmdCancel, Qt::LeftButton);
  });
  {
    // The process's current directory is where the dialog opens.
    const fs::path previous = fs::current_path();
    fs::current_path(work.path());
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    fs::current_path(previous);
  }
  EXPECT_EQ(found, "5");
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(state.Browser.LastFileIndex, 4);
  EXPECT_EQ(Text("LblNumber_4"), "f05.ild");
}

}  // namespace
}  // namespace vmb::test
