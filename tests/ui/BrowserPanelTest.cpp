/*
 * Drives the file browser of the main form with made-up mouse, key and wheel events, and checks
 * its labels, thumbnails, scroll bar and state. The tests fill temporary folders with small
 * numbered ILDA files and start the form on one. One scroll step moves six files, so slot k at
 * scroll value v shows the file with index 6v + k. Steps inside the folder dialog are queued on a
 * zero timer before the click that opens it, because that click returns only once the modal dialog
 * has closed.
 */
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/ui/NewPath.h"
#include "support/RunCli.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

// Runs the test body with the process's current directory set to `dir`.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& dir)
      : previous_(std::filesystem::current_path()) {
    // The current directory belongs to the whole process, so the old one is saved first and put
    // back by the destructor, even when an ASSERT leaves the test early.
    std::filesystem::current_path(dir);
  }
  ~CurrentDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

class BrowserPanelTest : public MainFormFixture {
 protected:
  // `count` files f01.ild ... of 1, 2, 3, ... frames; every third one is named in capitals.
  void WriteFiles(const std::filesystem::path& dir, int count) {
    // The frame count equals the file's number, which lets a label be traced to its file: f08.ild
    // has 8 frames of 4 points. Even files use format 1, shown as 2D, and odd ones format 0, shown
    // as 3D.
    for (int i = 1; i <= count; ++i) {
      IldaBuilder file;
      for (int f = 0; f < i; ++f) file.FrameOf(i % 2 == 0 ? 1 : 0, 4, 1);
      char name[16];
      // The capitals make the listing prove that it matches the extension in either case: 3 gives
      // F03.ILD.
      std::snprintf(name, sizeof name, i % 3 == 0 ? "F%02d.ILD" : "f%02d.ild", i);
      file.End().WriteTo(dir / name);
    }
  }

  QString Text(const QString& name) { return form->findChild<QLabel*>(name)->text(); }
  QScrollBar* Bar() { return Find<QScrollBar>("VScroll1"); }
  DrawingBox* Icon(int k) { return Find<DrawingBox>(QString("PicIcon_%1").arg(k).toUtf8()); }

  // The event goes straight to the icon of slot 3, so the wheel has to work over the thumbnails
  // and not just on the bar. Deltas are in eighths of a degree: 120 is one notch of an ordinary
  // mouse, and a negative one scrolls down.
  void Wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = Icon(3);
    const QPointF at(10, 10);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }

  // Stops at the first pixel that differs. An image without pixels passes, as none can differ.
  static bool AllPixels(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != colour) return false;
    return true;
  }

  // The test framework makes a new fixture for each test, so no files carry over from one test to
  // the next.
  TempDir work;
};

TEST_F(BrowserPanelTest, StartUpShowsTheCurrentDirectorysThumbnailsUnseen) {
  WriteFiles(work.path(), 8);
  // A file of another type, which must not be counted: the last index below is 7 for the eight
  // ILDA files.
  test::WriteAllBytes(work / "readme.txt", {1});
  StartForm(work.path());

  EXPECT_EQ(Text("LblDirectory").toStdString(), work.path().string());
  EXPECT_EQ(state.Browser.LastFileIndex, 7);
  EXPECT_FALSE(state.Browser.StartupPass);
  // Start-up lists the folder and makes no dialog that would read a folder of its own.
  EXPECT_EQ(form->findChild<NewPath*>(), nullptr);
  EXPECT_TRUE(form->findChildren<QFileDialog*>().isEmpty());
  // The last index over the six files of a step, rounded down: 7 / 6 gives 1.
  EXPECT_EQ(Bar()->maximum(), 1);
  EXPECT_EQ(Text("LblNumber_0"), "f01.ild");
  EXPECT_EQ(Text("LblProperties_0"), "Frames:  1  Format 3D");
  EXPECT_EQ(Text("LblNumber_2"), "F03.ILD");
  EXPECT_EQ(Text("LblProperties_1"), "Frames:  2 Format 2D");
  EXPECT_EQ(Text("LblNumber_7"), "f08.ild");
  // Eight files fill slots 0 to 7, so slot 8 is the first without one and its labels are blank.
  EXPECT_EQ(Text("LblNumber_8"), "");
  EXPECT_EQ(Text("LblProperties_8"), "");

  // The two colours tell the slots apart: one with a file is cleared to the text colour before its
  // thumbnail is drawn, and one without is filled with the button face.
  const QRgb text = form->frame2->palette().color(QPalette::WindowText).rgb();
  const QRgb face = form->frame2->palette().color(QPalette::Button).rgb();
  EXPECT_FALSE(AllPixels(Icon(0)->image(), text));  // the thumbnail is drawn on it
  // The corner lies outside the drawing and still shows the colour the box was cleared to.
  EXPECT_EQ(Icon(0)->image().pixel(0, 0), text);
  EXPECT_TRUE(AllPixels(Icon(8)->image(), face));
}

TEST_F(BrowserPanelTest, TheWheelAndTheScrollBarMoveOneRowAtATime) {
  WriteFiles(work.path(), 16);
  StartForm(work.path());
  EXPECT_EQ(Bar()->maximum(), 2);  // 15 / 6 = 2.5 gives 2

  Wheel(-120);
  EXPECT_EQ(Bar()->value(), 1);
  EXPECT_EQ(Text("LblNumber_0"), "f07.ild");
  Wheel(-240);
  EXPECT_EQ(Bar()->value(), 2);
  // Row 2 starts at index 12, so f13 to f16 fill slots 0 to 3 and slot 4 stays blank.
  EXPECT_EQ(Text("LblNumber_0"), "f13.ild");
  EXPECT_EQ(Text("LblNumber_3"), "f16.ild");
  EXPECT_EQ(Text("LblNumber_4"), "");
  Wheel(-120);  // beyond the last row: nothing changes
  EXPECT_EQ(Bar()->value(), 2);
  Wheel(120, Qt::ShiftModifier);  // a held key: the delta's own direction, one row up
  EXPECT_EQ(Bar()->value(), 1);
  EXPECT_EQ(Text("LblNumber_0"), "f07.ild");

  // One step of the bar itself, from 1 to 0, must change the page as the wheel does.
  Bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(Text("LblNumber_0"), "f01.ild");
  // Dragging the thumb changes the page only once it is released.
  Bar()->setSliderDown(true);
  Bar()->setSliderPosition(2);
  EXPECT_EQ(Text("LblNumber_0"), "f01.ild");
  Bar()->setSliderDown(false);
  EXPECT_EQ(Text("LblNumber_0"), "f13.ild");
  EXPECT_EQ(state.Browser.ScrollValue, 2);
}

TEST_F(BrowserPanelTest, TouchpadStepsScrollByTheSignOfTheirDelta) {
  WriteFiles(work.path(), 16);
  StartForm(work.path());
  // An eighth of a notch still moves a whole row; small deltas are not saved up until they make
  // 120.
  Wheel(-15);  // before any plain notch
  EXPECT_EQ(Bar()->value(), 1);
  Wheel(-120);
  // The value goes 1, 2 and back to 1: the 40 counts as one row up, not as a remainder of the
  // notch before it.
  Wheel(40);  // a step up right after a plain notch down
  EXPECT_EQ(Bar()->value(), 1);
  EXPECT_EQ(Text("LblNumber_0"), "f07.ild");
}

TEST_F(BrowserPanelTest, VmbRenderDrawsThePixelsOfThePreviewBoxAndOfAThumbnail) {
  // Lines in every direction, a blanked move and a point at a corner.
  IldaBuilder()
      .Frame(0, {{-20000, 30000, 0, 1},
                 {25000, -31000, 0, 2},
                 {30000, 12000, 0, 24},
                 {-5000, -5000, 0x40, 3},
                 {-32768, -32768, 0, 40},
                 {32767, 32767, 0, 56}})
      .End()
      .WriteTo(work / "a.ild");
  StartForm(work.path());
  // The thumbnail is there from the start, but the preview box needs a file to be selected first.
  QTest::mouseClick(Icon(0), Qt::LeftButton);
  const std::string preview = (work / "preview.png").string();
  const std::string thumbnail = (work / "thumbnail.png").string();
  const std::string file = (work / "a.ild").string();
  // ASSERT, since without the rendered files the comparisons below would mean nothing.
  ASSERT_EQ(RunVmb({"render", file, preview}).exitCode, 0);
  ASSERT_EQ(RunVmb({"render", "--scale", "64", file, thumbnail}).exitCode, 0);
  // Both boxes are cleared to the system's text colour, black here, as vmb's images are.
  ASSERT_EQ(form->frame1->palette().color(QPalette::WindowText).rgb(), qRgb(0, 0, 0));
  // Images of different formats do not compare equal, so the loaded file is brought to 32-bit RGB,
  // which also leaves alpha out of the comparison.
  const auto rgb = [](const std::string& path) {
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  };
  EXPECT_EQ(form->frame1->picPreview->image(), rgb(preview));
  EXPECT_EQ(Icon(0)->image(), rgb(thumbnail));
}

TEST_F(BrowserPanelTest, AClickSelectsTheFileAndShowsItsFirstFrame) {
  WriteFiles(work.path(), 8);
  StartForm(work.path());
  Bar()->setValue(1);
  // Scrolled down by one row, slot 1 holds index 6 + 1 = 7. A click that forgot the scroll value
  // would select f02.ild.
  QTest::mouseClick(Icon(1), Qt::LeftButton);  // index 7: f08.ild
  EXPECT_EQ(state.Browser.SelectedFile, (work / "f08.ild").string());
  EXPECT_TRUE(Find<QPushButton>("CmdPlay")->isEnabled());
  EXPECT_EQ(form->frame1->title(), "Preview: f08.ild");
  EXPECT_EQ(Text("LblFrames"), "Frame 1/ 8");
  EXPECT_EQ(Text("LblPoints"), "Points 4");
  const QRgb background = form->frame1->palette().color(QPalette::WindowText).rgb();
  // A single pixel of another colour is enough to show that the first frame has been drawn.
  EXPECT_FALSE(AllPixels(form->frame1->picPreview->image(), background));

  // 6 + 5 = 11 is past the last index, 7, so the click must leave the earlier selection alone.
  QTest::mouseClick(Icon(5), Qt::LeftButton);  // index 11: no file
  EXPECT_EQ(state.Browser.SelectedFile, (work / "f08.ild").string());
  EXPECT_FALSE(state.Browser.SlotHasFile[5]);
}

TEST_F(BrowserPanelTest, ChangeDirListsTheChosenDirectoryAndKeepsTheDialog) {
  WriteFiles(work.path(), 2);
  StartForm(work.path());
  TempDir other;
  WriteFiles(other.path(), 9);
  std::filesystem::create_directory(other / "inner");
  // One file in the inner folder, nine in the outer and two at the start: each count names its
  // folder.
  WriteFiles(other / "inner", 1);
  CurrentDirectory here(work.path());

  NewPath* first = nullptr;
  // Runs inside the dialog's own event loop. Capturing by reference works because the click below
  // does not return before the dialog is closed.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<NewPath*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    first = dialog;
    EXPECT_EQ(dialog->windowTitle(), "New Path");
    // OK is disabled until another folder is opened, which OpenDirectory does below.
    EXPECT_FALSE(dialog->CmdOK->isEnabled());
    EXPECT_EQ(dialog->LblFileNumber->text(), "2");
    EXPECT_EQ(dialog->findChild<QLabel*>("Label1")->text(), "Files found:");
    EXPECT_EQ(dialog->Directory(), work.path().string());
    EXPECT_NE(dialog->Drive1->findText("/"), -1);
    dialog->OpenDirectory(other.path().string());
    EXPECT_TRUE(dialog->CmdOK->isEnabled());
    EXPECT_EQ(dialog->LblFileNumber->text(), "9");
    QTest::mouseClick(dialog->CmdOK, Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  // An ASSERT in the timer's function leaves only that function, so the pointer is checked again
  // before it is used.
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(Text("LblDirectory").toStdString(), other.path().string());
  EXPECT_EQ(state.Browser.LastFileIndex, 8);
  // Nine files: 8 / 6 gives 1.
  EXPECT_EQ(Bar()->maximum(), 1);
  EXPECT_EQ(Bar()->value(), 0);
  EXPECT_EQ(Text("LblNumber_8"), "F09.ILD");

  // The second time the same dialog opens where it was left, OK disabled again.
  Bar()->setValue(1);
  // The bar now stands at 1, so that Cancel can be seen to keep the row as well as the folder.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<NewPath*>(QApplication::activeModalWidget());
    // The same object is expected, not just an equal one: the dialog is hidden when closed, and
    // keeps its folder for the next time.
    ASSERT_EQ(dialog, first);
    EXPECT_EQ(dialog->Directory(), other.path().string());
    EXPECT_FALSE(dialog->CmdOK->isEnabled());
    // A double-click in the directory tree opens the subdirectory.
    QTreeWidgetItem* inner = dialog->Dir1->findItems("inner", Qt::MatchRecursive).value(0);
    ASSERT_NE(inner, nullptr);
    // The rectangle is in the coordinates of the tree's viewport, so the clicks go to the viewport
    // and not to the tree.
    const QRect at = dialog->Dir1->visualItemRect(inner);
    QTest::mouseClick(dialog->Dir1->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(dialog->Dir1->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_EQ(dialog->Directory(), (other / "inner").string());
    EXPECT_EQ(dialog->LblFileNumber->text(), "1");
    EXPECT_TRUE(dialog->CmdOK->isEnabled());
    QTest::mouseClick(dialog->CmdCancel, Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_FALSE(first->isVisible());
  // Cancel changes nothing in the browser.
  EXPECT_EQ(Text("LblDirectory").toStdString(), other.path().string());
  EXPECT_EQ(state.Browser.LastFileIndex, 8);
  EXPECT_EQ(Bar()->value(), 1);

  // The dialog kept its directory and OK: it is enabled since the directory changed.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<NewPath*>(QApplication::activeModalWidget());
    ASSERT_EQ(dialog, first);
    EXPECT_EQ(dialog->Directory(), (other / "inner").string());
    EXPECT_TRUE(dialog->CmdOK->isEnabled());
    QTest::mouseClick(dialog->CmdOK, Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  // One file gives last index 0 and no row to scroll to, so the bar has to come back from 1 to 0.
  EXPECT_EQ(state.Browser.LastFileIndex, 0);
  EXPECT_EQ(Bar()->maximum(), 0);
  EXPECT_EQ(Bar()->value(), 0);
  EXPECT_EQ(Text("LblNumber_0"), "f01.ild");
  EXPECT_EQ(Text("LblNumber_1"), "");
}

// A keyboard user goes down the tree with Enter, one folder at a time, and takes the folder
// shown with Enter on it; the dialog starts in the browsed folder, not the working directory,
// and counts the files anew each time it opens.
TEST_F(BrowserPanelTest, ChangeDirStartsInTheBrowsedFolderAndEnterGoesDownLevelByLevel) {
  WriteFiles(work.path(), 2);
  std::filesystem::create_directories(work / "a" / "b");
  WriteFiles(work / "a" / "b", 5);
  TempDir elsewhere;
  // Declared after `elsewhere` and so destroyed before it: the process has left that folder by the
  // time its object goes.
  CurrentDirectory here(elsewhere.path());
  StartForm(work.path());
  // Without an item of that name the key goes to whatever is current, and the folders recorded in
  // `seen` then show the mistake.
  const auto enterOn = [](NewPath* dialog, const QString& name) {
    QTreeWidgetItem* item = dialog->Dir1->findItems(name, Qt::MatchRecursive).value(0);
    if (item != nullptr) dialog->Dir1->setCurrentItem(item);
    QTest::keyClick(dialog->Dir1, Qt::Key_Return);
  };
  std::vector<std::string> seen;
  QString counted;
  bool stayed = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<NewPath*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen.push_back(dialog->Directory());
    dialog->Dir1->setFocus();
    enterOn(dialog, "a");
    seen.push_back(dialog->Directory());
    enterOn(dialog, "b");
    seen.push_back(dialog->Directory());
    // Noted before the last Enter, which closes the dialog: going down a level must leave it open.
    stayed = dialog->isVisible();
    counted = dialog->LblFileNumber->text();
    enterOn(dialog, "b");  // the folder shown: taken
  });
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_EQ(seen, (std::vector<std::string>{work.path().string(), (work / "a").string(),
                                            (work / "a" / "b").string()}));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(counted, "5");
  EXPECT_EQ(Text("LblDirectory").toStdString(), (work / "a" / "b").string());
  EXPECT_EQ(state.Browser.LastFileIndex, 4);

  // f01 to f05 are written over and two files are new, so the folder holds 7, not 12. The dialog
  // still has this folder open from before and must not show its old count of 5.
  WriteFiles(work / "a" / "b", 7);
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<NewPath*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    counted = dialog->LblFileNumber->text();
    dialog->reject();
  });
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_EQ(counted, "7") << "the count of the folder as it is now";
}

TEST_F(BrowserPanelTest, ADirectoryNameThatIsNotUtf8OpensByItsOwnBytes) {
  StartForm(work.path());
  // E9 is a Latin-1 letter and, standing alone, not valid UTF-8. A path turned into text and back
  // could lose the byte and name a folder that does not exist.
  const std::filesystem::path latin1 = work / "caf\xE9";
  std::filesystem::create_directory(latin1);
  WriteFiles(latin1, 2);
  CurrentDirectory here(work.path());
  std::string opened;
  QString found;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<NewPath*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The item is found by its place, as the only folder below the current one, because its name
    // cannot be relied on as text.
    QTreeWidgetItem* item = dialog->Dir1->currentItem()->child(0);
    ASSERT_NE(item, nullptr);
    const QRect at = dialog->Dir1->visualItemRect(item);
    QTest::mouseClick(dialog->Dir1->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(dialog->Dir1->viewport(), Qt::LeftButton, {}, at.center());
    opened = dialog->Directory();
    found = dialog->LblFileNumber->text();
    QTest::mouseClick(dialog->CmdCancel, Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  // Compares the raw bytes of the path; the count after it shows that the folder could really be
  // read.
  EXPECT_EQ(opened, latin1.string());
  EXPECT_EQ(found, "2");
}

TEST_F(BrowserPanelTest, ADriveThatCannotBeReadIsReportedAndTheTreeStays) {
  StartForm(work.path());
  CurrentDirectory here(work.path());
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<NewPath*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    const std::string gone = (work / "unplugged").string();
    // Adding the entry does not select it; setCurrentIndex below does, and so sets off the failed
    // read.
    dialog->Drive1->addItem(QString::fromStdString(gone));
    // The message box runs an event loop of its own inside setCurrentIndex, so the step that reads
    // and closes it has to be queued beforehand.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      box->accept();
    });
    dialog->Drive1->setCurrentIndex(dialog->Drive1->count() - 1);
    EXPECT_EQ(dialog->Drive1->currentText().toStdString(), gone);
    // After the failure the drive box shows the new entry, while the folder stays as it was and OK
    // stays disabled, as nothing new was opened.
    EXPECT_EQ(dialog->Directory(), work.path().string());
    EXPECT_FALSE(dialog->CmdOK->isEnabled());
    QTest::mouseClick(dialog->CmdCancel, Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  // The text is built from the error number, so it follows the wording of the system the test runs
  // on.
  EXPECT_EQ(text.toStdString(), "Error " + std::to_string(ENOENT) + " " + std::strerror(ENOENT));
  EXPECT_EQ(title, "Error!");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST_F(BrowserPanelTest, AFolderOfFortyThousandFilesIsListedWhole) {
  StartForm(work.path());
  TempDir many;
  // Gives the name of the file that is listed last, for the check at the end of the bar.
  const std::string last = WriteManyFiles(many.path(), 40000);
  QString found;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<NewPath*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->OpenDirectory(many.path().string());
    found = dialog->LblFileNumber->text();
    QTest::mouseClick(dialog->CmdOK, Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_EQ(found, "40000");
  EXPECT_EQ(state.Browser.LastFileIndex, 39999);
  // 39999 / 6 gives 6666. That row starts at index 39996, so the last file is in slot 3 and slot 4
  // is blank.
  EXPECT_EQ(Bar()->maximum(), 6666);
  Bar()->setValue(6666);
  EXPECT_EQ(Text("LblNumber_3").toStdString(), last);
  EXPECT_EQ(Text("LblNumber_4"), "");
}

TEST_F(BrowserPanelTest, AnEmptyDirectoryShowsTwelveGreySlots) {
  StartForm(work.path());
  // The last index is one less than the number of files, so an empty folder gives -1, and the
  // bar's maximum must still be 0.
  EXPECT_EQ(state.Browser.LastFileIndex, -1);
  EXPECT_EQ(Bar()->maximum(), 0);
  const QRgb face = form->frame2->palette().color(QPalette::Button).rgb();
  for (int k = 0; k < kBrowserSlots; ++k) {
    // Adds the slot number to a failure message, which would otherwise not say which of the slots
    // went wrong.
    SCOPED_TRACE(k);
    EXPECT_TRUE(AllPixels(Icon(k)->image(), face));
    EXPECT_EQ(Text(QString("LblNumber_%1").arg(k)), "");
    EXPECT_EQ(Text(QString("LblProperties_%1").arg(k)), "");
  }
}

}  // namespace
}  // namespace vmb::test
