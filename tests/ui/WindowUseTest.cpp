/*
 * Drives the main window the way a user would, by keys, clicks and scroll bars, and checks focus,
 * dialogs, the show's state and the layout afterwards. A test calls Shown() first, which starts
 * the form on a temporary folder of generated frame files, and then usually fills the show with
 * AddEntries(). A modal dialog blocks the call that opens it, so a WhenModal has to be set up
 * beforehand; it answers the dialog from inside that dialog's own event loop. The arrow key
 * arithmetic is also tested by itself, without a window, through ArrowStep().
 */
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

#include "app/ui/NewPath.h"
#include "app/ui/Options.h"
#include "base/ui/GridFocus.h"
#include "show/ProjectFile.h"
#include "show/ui/PlayProperties.h"
#include "show/ui/SaveShow.h"
#include "show/ui/ShowFileCommands.h"
#include "tests/ui/FileDialogAnswers.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;

// Runs `action` on the first modal widget that comes up while events run, and records what
// it was; the timer dies with the object, so it cannot reach into a later test.
class WhenModal {
 public:
  // Must be constructed before the call that opens the dialog, because that call returns only once
  // the dialog has closed. A zero timer fires on each pass of whichever event loop is running, the
  // dialog's own included.
  explicit WhenModal(std::function<void(QWidget&)> action) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this, action] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) {
        // Re-arms for the next pass while nothing modal is up, and gives up after 200 passes, so a
        // test in which no dialog appears does not poll forever.
        if (++tries_ < 200) timer_.start(0);
        return;
      }
      // Recorded before the action, which may close the dialog. The name includes the namespace,
      // as in "vmb::About", and stays empty if no dialog came up.
      seen = modal->metaObject()->className();
      action(*modal);
      // Closes what the action left open; otherwise the call that opened the dialog would not
      // return and the test would hang. With an empty action this amounts to dismissing the
      // dialog.
      if (modal->isVisible()) modal->close();
    });
    timer_.start(0);
  }
  QString seen;

 private:
  QTimer timer_;
  int tries_ = 0;
};

// Finds the text by the object name Qt itself gives the label inside a QMessageBox. A box without
// such a label yields a null string.
QString MessageText(QWidget& box) {
  auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  return label == nullptr ? QString() : label->text();
}

// Holds the folder, its files and short ways to reach slots by number. Icon() and Slot() look
// widgets up in the running form, so they are of use only after Shown().
class WindowUseTest : public MainFormFixture {
 protected:
  WindowUseTest() {
    // Writes f101.ild to f118.ild with three frames each. Starting above 100 keeps the number at
    // three digits, so order by name equals order by number, and files[k] is the file f(101 + k):
    // files[13] is f114.ild.
    for (int i = 1; i <= 18; ++i) {
      IldaBuilder file;
      for (int f = 0; f < 3; ++f) file.FrameOf(0, 4 + f, 1);
      files.push_back(file.End().WriteTo(work / ("f" + std::to_string(100 + i) + ".ild")));
    }
  }

  MainForm& Shown() {
    MainForm& window = StartForm(work.path());
    window.show();
    Activate();
    return window;
  }
  // The main window active again, as it is once a dialog has closed.
  void Activate() {
    // Qt reports no focus widget while none of the application's windows is active, so Key()
    // depends on this having succeeded.
    QApplication::setActiveWindow(form.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  QWidget* Icon(int k) { return Find<QWidget>(QString("PicIcon_%1").arg(k).toUtf8()); }
  QWidget* Slot(int k) { return Find<QWidget>(QString("PicFile_%1").arg(k).toUtf8()); }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sends the key to whatever has the focus rather than to a named widget, so a sequence of keys
    // also proves that each step moved the focus where the next one needs it.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(key), modifiers);
  }
  // Each call starts again at files[0] and wraps after 18. Entries are counted from 1 in the show,
  // so in a new show entry 5 plays files[4], which is f105.ild.
  void AddEntries(int count) {
    for (int i = 0; i < count; ++i)
      AddShowItem(state.Show, {9, 1, 1, 3, 1, 1 + 32 + 32, 0.5f, files[std::size_t(i % 18)]});
    // The items were added to the show's data directly, so the timeline has to be told to draw
    // them.
    form->RedrawTimeline();
  }

  TempDir work;
  std::vector<std::string> files;
};

TEST_F(WindowUseTest, MenusOpenByAccessKeyAndByF10) {
  MainForm& window = Shown();
  const std::vector<std::pair<QAction*, QString>> menus = {
      {window.mnuFile->menuAction(), "&File"},
      {window.mnuEdit->menuAction(), "&Edit"},
      {window.mnuShow->menuAction(), "&Show"},
      {window.mnuSystem->menuAction(), "S&ystem"},
      {window.mnuAbout, "&About"}};
  for (const auto& [action, caption] : menus) EXPECT_EQ(action->text(), caption);
  // Within each menu no two items share an access key.
  for (QMenu* menu : {window.mnuFile, window.mnuEdit, window.mnuShow, window.mnuSystem}) {
    QSet<QChar> keys;
    qsizetype items = 0;
    for (QAction* item : menu->actions()) {
      if (item->isSeparator()) continue;
      const qsizetype at = item->text().indexOf('&');
      ASSERT_GE(at, 0) << item->text().toStdString();
      // The set swallows duplicates, so its size equals the item count only if no two letters
      // match. Lower case makes "&S" and "&s" count as the same key.
      keys.insert(item->text().at(at + 1).toLower());
      ++items;
    }
    EXPECT_EQ(keys.size(), items);
  }

  QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.mnuFile->isVisible(); }, 2000));
  window.mnuFile->hide();
  QTest::qWait(50);
  // The open menu was a popup of its own; F10 is sent only once the main window is active again.
  Activate();
  QTest::keyClick(&window, Qt::Key_F10);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.mnuFile->isVisible(); }, 2000));
  EXPECT_EQ(window.menuBar()->activeAction(), window.mnuFile->menuAction());
}

TEST_F(WindowUseTest, TheUsualShortcutsRunTheFileCommands) {
  MainForm& window = Shown();
  AddEntries(2);
  struct Case {
    int key;
    QString dialog;  // the class of what comes up
  };
  // Open asks first about the changed show; No and Cancel keep it.
  for (const Case& c : {Case{Qt::Key_N, "QMessageBox"}, Case{Qt::Key_O, "QMessageBox"},
                        Case{Qt::Key_S, "QFileDialog"}}) {
    SCOPED_TRACE(c.key);
    Activate();
    // Declines a question with No where that button exists, otherwise with Cancel. The file dialog
    // is no QMessageBox, so the action leaves it alone and WhenModal closes it, which cancels the
    // save.
    WhenModal modal([](QWidget& w) {
      auto* box = qobject_cast<QMessageBox*>(&w);
      if (box == nullptr) return;
      QAbstractButton* keep = box->button(QMessageBox::No);
      (keep != nullptr ? keep : box->button(QMessageBox::Cancel))->click();
    });
    QTest::keyClick(&window, Qt::Key(c.key), Qt::ControlModifier);
    QTest::qWait(20);
    EXPECT_EQ(modal.seen, c.dialog);
  }
  // None of the three commands, each declined, may have touched the two entries.
  EXPECT_EQ(state.Show.ShowCount, 2);
}

TEST_F(WindowUseTest, ClosingAChangedShowAsksAndCancelKeepsTheWindowOpen) {
  MainForm& window = Shown();
  AddEntries(1);
  QString asked;
  QMessageBox::StandardButtons buttons;
  {
    // The inner block ends this object before the second WhenModal below is set up, so the two
    // never wait for the same dialog.
    WhenModal cancel([&](QWidget& box) {
      asked = MessageText(box);
      auto* question = qobject_cast<QMessageBox*>(&box);
      buttons = question->standardButtons();
      question->button(QMessageBox::Cancel)->click();
    });
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  }
  EXPECT_EQ(asked, kSaveChangesQuestion);
  EXPECT_EQ(buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(state.WindowClosed);
  EXPECT_TRUE(port.SetPortVal(888, 1, 1));  // port access goes on

  // Saved, the show closes without a question.
  const std::string saved = (work / "s.lsp").string();
  ASSERT_TRUE(SaveProjectFile(state.Show, saved));
  // Closing asks only about a changed show, so the flag is cleared here by hand to stand for a
  // finished save.
  state.Show.Changed = false;
  // Expected to see nothing. If a question did come up, it would be recorded and closed, so the
  // test would fail instead of hanging.
  WhenModal none([&](QWidget&) {});
  window.close();
  QTest::qWait(20);
  EXPECT_EQ(none.seen, "");
  EXPECT_TRUE(state.WindowClosed);
}

TEST_F(WindowUseTest, DiscardDropsTheChangesAndCloses) {
  MainForm& window = Shown();
  AddEntries(1);
  WhenModal discard([](QWidget& box) {
    qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Discard)->click();
  });
  window.close();
  EXPECT_EQ(discard.seen, "QMessageBox");
  EXPECT_TRUE(state.WindowClosed);
  // The counterpart of the Cancel case, where the same call still succeeds: once the window has
  // closed, port access is refused.
  EXPECT_FALSE(port.SetPortVal(888, 1, 1));
}

TEST_F(WindowUseTest, SaveOnClosingAShowWithoutANameRunsTheSaveDialogAndClosesOnlyOnceSaved) {
  MainForm& window = Shown();
  AddEntries(2);
  const fs::path saved = work / "kept.lsp";
  struct Case {
    const char* what;
    QString name;  // typed into the save dialog; empty: Cancel
    bool closes;
  };
  // The order matters: the cancelled round must leave the window open and the show unsaved,
  // because the second round closes that same window.
  for (const Case& c : {Case{"the save dialog cancelled", "", false},
                        Case{"saved under a new name", "kept.lsp", true}}) {
    SCOPED_TRACE(c.what);
    // Answers only the first modal, the question about saving. The save dialog that follows is
    // answered by `dialogs`, which therefore has to exist before close().
    WhenModal save([&](QWidget& box) {
      qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Save)->click();
    });
    FileDialogAnswers dialogs(work.path(), {c.name});
    window.close();
    QTest::qWait(20);
    // Exactly one file dialog was run, and it was a save dialog, in the cancelled round as well.
    EXPECT_EQ(dialogs.modes, "save ");
    EXPECT_EQ(state.WindowClosed, c.closes);
    EXPECT_EQ(fs::exists(saved), c.closes);
  }
  const ProjectContents reread = ReadProjectFile(saved.string());
  ASSERT_TRUE(reread.ok());
  EXPECT_EQ(reread.count, 2);
}

TEST_F(WindowUseTest, EnterIsTheItemDialogsOkAndTheOptionsDefault) {
  Shown();
  Icon(0)->setFocus();
  // The step to the right before Enter shows that accepting takes over the slider's new value, not
  // just the defaults.
  WhenModal item([](QWidget& dialog) {
    // Enter wherever the focus lies, here on a slider.
    auto* speed = dialog.findChild<QWidget*>("Slider1");
    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_Right);
    QTest::keyClick(speed, Qt::Key_Return);
  });
  Key(Qt::Key_Return);
  EXPECT_EQ(item.seen, "vmb::PlayProperties");
  ASSERT_EQ(state.Show.ShowCount, 1);
  EXPECT_EQ(state.Show.ShowItems[1].Speed, 10);
  EXPECT_EQ(state.Show.ShowItems[1].Path(), files[0]);

  Options options(state, form.get());
  // Shown without a nested event loop, so the keys can be sent straight from the test and no
  // WhenModal is needed.
  options.show();
  options.Slider1->setFocus();
  QTest::keyClick(options.Slider1, Qt::Key_Right);
  QTest::keyClick(options.Slider1, Qt::Key_Return);
  EXPECT_EQ(options.result(), QDialog::Accepted);
  EXPECT_FALSE(options.isVisible());
}

TEST_F(WindowUseTest, TabAndArrowsReachTheThumbnailsAndSpaceClicks) {
  MainForm& window = Shown();
  window.frame2->Command1->setFocus();
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Icon(0));
  Key(Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), Icon(1));
  // The browser has six thumbnails to a row, so one row down from slot 1 is slot 7.
  Key(Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), Icon(7));
  // Below the lower row the page moves on by a row and the focus stays on its slot.
  Key(Qt::Key_Down);
  EXPECT_EQ(window.frame2->VScroll1->value(), 1);
  EXPECT_EQ(QApplication::focusWidget(), Icon(7));
  Key(Qt::Key_Space);
  // After one row of scrolling, slot 7 shows file 7 + 6 = 13, counted from 0. Space only selects
  // it; the show stays empty.
  EXPECT_EQ(state.Browser.SelectedFile, files[13]);
  EXPECT_EQ(window.frame1->title(), "Preview: f114.ild");
  EXPECT_EQ(state.Show.ShowCount, 0);
  // The first Up goes from slot 7 to slot 1; the second is at the upper edge, so it scrolls back a
  // row and stays on slot 1.
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);
  EXPECT_EQ(window.frame2->VScroll1->value(), 0);
  EXPECT_EQ(QApplication::focusWidget(), Icon(1));
}

TEST_F(WindowUseTest, ArrowsAndEnterReachTheTimelineSlots) {
  MainForm& window = Shown();
  AddEntries(12);
  Slot(8)->setFocus();
  Key(Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), Slot(9));
  // Past the last slot the strip moves on by five entries.
  Key(Qt::Key_Right);
  // Slot 9 showed entry 10. After the strip moves by five, entry 11 is in slot 5, since slot k
  // shows entry 1 + 5 * scroll + k; the focus thus goes on to the next entry.
  EXPECT_EQ(window.frame3->HScroll1->value(), 1);
  EXPECT_EQ(QApplication::focusWidget(), Slot(5));
  int edited = 0;
  // Reads the index while the dialog is still up, as the entry being edited is of interest only
  // then.
  WhenModal edit([&](QWidget&) { edited = state.Show.EditIndex; });
  Key(Qt::Key_Enter);
  EXPECT_EQ(edit.seen, "vmb::PlayProperties");
  EXPECT_EQ(edited, 11);
  Activate();
  Key(Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), Slot(4));
}

// Scrolling the strip past the show's end leaves no focus frame on an empty slot: it goes to the
// last slot that shows an entry.
TEST_F(WindowUseTest, AFocusedSlotThatEmptiesHandsTheFocusToTheLastEntry) {
  MainForm& window = Shown();
  AddEntries(7);
  Slot(5)->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), Slot(5));
  window.frame3->HScroll1->setValue(1);  // slots 0 to 9 show entries 6 to 15
  EXPECT_EQ(QApplication::focusWidget(), Slot(1)) << "entry 7, the last";
  // Back at the start slot 1 shows entry 2, so there is no reason for the focus to move again.
  window.frame3->HScroll1->setValue(0);
  EXPECT_EQ(QApplication::focusWidget(), Slot(1)) << "a slot that shows an entry keeps it";
}

TEST(GridFocus, ArrowStepsWithinThePageAndAcrossItsScrollEdge) {
  // The values are the cells in a row, the direction in which the page scrolls, and how many cells
  // one scroll step moves the contents.
  const CellGrid browser{6, Qt::Vertical, 6};
  const CellGrid timeline{10, Qt::Horizontal, 5};
  struct Case {
    const CellGrid* grid;
    int cells, cell, key;
    GridStep expected;
  };
  // A cell of -1 means the key makes no step: the end of a browser row, an arrow across the
  // timeline, or Tab. At a scrolling edge the target is shifted back by the scroll step: timeline
  // cell 9 to the right gives 10 - 5 = 5 with scroll 1, and cell 0 to the left gives -1 + 5 = 4
  // with scroll -1.
  const Case cases[] = {
      {&browser, 12, 0, Qt::Key_Right, {1, 0}},  {&browser, 12, 5, Qt::Key_Right, {-1, 0}},
      {&browser, 12, 6, Qt::Key_Left, {-1, 0}},  {&browser, 12, 2, Qt::Key_Down, {8, 0}},
      {&browser, 12, 8, Qt::Key_Down, {8, 1}},   {&browser, 12, 3, Qt::Key_Up, {3, -1}},
      {&browser, 12, 3, Qt::Key_Tab, {-1, 0}},   {&timeline, 10, 9, Qt::Key_Right, {5, 1}},
      {&timeline, 10, 0, Qt::Key_Left, {4, -1}}, {&timeline, 10, 4, Qt::Key_Up, {-1, 0}},
      {&timeline, 10, 3, Qt::Key_Left, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cell << ' ' << c.key);
    const GridStep step = ArrowStep(*c.grid, c.cells, c.cell, c.key);
    EXPECT_EQ(step.cell, c.expected.cell);
    EXPECT_EQ(step.scroll, c.expected.scroll);
  }
}

TEST_F(WindowUseTest, NewAndOpenShowTheTimelinesFirstPage) {
  MainForm& window = Shown();
  AddEntries(5);
  const std::string five = (work / "five.lsp").string();
  ASSERT_TRUE(SaveProjectFile(state.Show, five));
  AddEntries(10);
  QScrollBar* bar = window.frame3->HScroll1;
  bar->setValue(2);
  // Two steps of five entries put entry 11 in the first slot, which needs the fifteen entries now
  // in the show.
  ASSERT_EQ(Find<QLabel>("LblFileNumber_0")->text(), "11");
  const ProjectContents opened = OpenProjectFile(state.Show, five);
  ASSERT_TRUE(opened.ok());
  // Opening only replaces the show's contents; the redraw is what must bring the bar back to the
  // first page.
  window.RedrawTimeline();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(Find<QLabel>("LblFileNumber_0")->text(), "1");
  EXPECT_EQ(Find<QLabel>("LblName2_4")->text(), "f105.ild");

  AddEntries(10);
  bar->setValue(3);
  // Agrees to the question about the changed show, so that New really empties it. trigger()
  // returns after the question has been answered.
  WhenModal yes(
      [](QWidget& box) { qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Yes)->click(); });
  window.mnuNew->trigger();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(Find<QLabel>("LblFileNumber_0")->text(), "1");
}

TEST_F(WindowUseTest, DialogsAskForNoMinimiseBox) {
  MainForm& window = Shown();
  auto framed = [](QWidget& w) {
    SCOPED_TRACE(w.objectName().toStdString());
    const Qt::WindowFlags flags = w.windowFlags();
    // Without this hint Qt adds the platform's usual title bar buttons by itself, so the absence
    // of the other two flags would prove nothing.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  };
  WhenModal about([&](QWidget& box) { framed(box); });
  window.mnuAbout->trigger();
  EXPECT_EQ(about.seen, "vmb::About");
  Options options(state, &window);
  framed(options);
  framed(window.fileCommands().CommonDialog1());
  framed(window.fileCommands().CommonDialog2());
  // Window flags are set by the time a dialog is constructed, so these are checked without being
  // shown.
  PlayProperties item({state.Show, state.ItemIndex, state.FrameCount, state.Colors}, *window.frame1,
                      window.messages(), window.decimalFormat(), &window);
  framed(item);
  NewPath path([](const FileList&) {}, {}, &window);
  framed(path);
  SaveShow progress(&window);
  EXPECT_TRUE(progress.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(progress.windowFlags() & Qt::WindowMinimizeButtonHint);
}

// Where every widget that a long name or a large number could push lies in the window.
std::map<QString, QRect> Layout(MainForm& form) {
  std::map<QString, QRect> places;
  // Places are taken relative to the form, not to each widget's parent, so a shift of an enclosing
  // frame shows up too. Names are the keys; of two widgets with the same name only the later one
  // is kept.
  for (QWidget* w : form.findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.startsWith("PicIcon_") || name.startsWith("PicFile_") || name.startsWith("Lbl") ||
        name.startsWith("Cmd") || name.startsWith("Chk") || name.startsWith("Frame") ||
        name == "PicPreview" || name == "VScroll1" || name == "HScroll1")
      places[name] = QRect(w->mapTo(&form, QPoint(0, 0)), w->size());
  }
  return places;
}

class LongNamesTest : public WindowUseTest {
 protected:
  // Runs after the base constructor and before Shown(), so the form finds this file beside the
  // other eighteen. The leading "a" sorts it before "f101.ild", which puts it in thumbnail 0.
  LongNamesTest() {
    // Sixty characters, wide ones among them, sorted first.
    longName = "a" + std::string(24, 'W') + "\xe6\xbc\xa2\xe5\xad\x97\xe5\x90\x8d" +
               std::string(26, 'M') + ".ild";
    IldaBuilder file;
    for (int f = 0; f < 3; ++f) file.FrameOf(0, 5, 1);
    longFile = file.End().WriteTo(work / longName);
  }
  std::string longName;
  std::string longFile;
};

TEST_F(LongNamesTest, TheWindowKeepsItsLayoutAndCutsWhatDoesNotFit) {
  MainForm& window = Shown();
  const std::map<QString, QRect> before = Layout(window);
  // Guards the comparison at the end, which would pass without checking anything if the names no
  // longer matched.
  ASSERT_GT(before.size(), 60u);
  const QString full = QString::fromUtf8(longName.c_str());
  auto* number = Find<QLabel>("LblNumber_0");
  EXPECT_EQ(number->toolTip(), full);
  EXPECT_NE(number->text(), full);
  // The shortened text is measured in the label's own font, so it must really fit and not merely
  // differ from the full name.
  EXPECT_LE(number->fontMetrics().horizontalAdvance(number->text()), number->width());

  QTest::mouseClick(Icon(0), Qt::LeftButton);
  EXPECT_EQ(window.frame1->toolTip(), "Preview: " + full);
  EXPECT_NE(window.frame1->title(), "Preview: " + full);
  window.frame1->SetFramesText("Frame 65535/ 65535");
  window.frame1->SetPointsText("Points 65535");
  // A page time above a thousand seconds, and one far above.
  AddShowItem(state.Show, {1, 100, 1, 3, 1, 1, 99999.0f, longFile});
  AddShowItem(state.Show, {1, 100, 1, 3, 1, 1, 123456789.0f, longFile});
  window.RedrawTimeline();
  EXPECT_EQ(Find<QLabel>("LblName2_0")->toolTip(), full);
  auto* total = Find<QLabel>("LblTotalTime");
  EXPECT_EQ(total->toolTip().toStdString(),
            window.decimalFormat().TwoDecimals(state.Show.PageTime));
  // Lets pending layout work run before the second measurement; otherwise the old places could be
  // read and a shift missed.
  QApplication::processEvents();

  const std::map<QString, QRect> after = Layout(window);
  for (const auto& [name, place] : before) {
    SCOPED_TRACE(name.toStdString());
    // Stops before at(), which throws for a name that is missing from the second layout.
    ASSERT_TRUE(after.count(name));
    EXPECT_EQ(after.at(name), place);
  }
}

TEST_F(LongNamesTest, ADoubleClickJustInsideAnyThumbnailOpensTheItemDialog) {
  MainForm& window = Shown();
  // Measured before the long name enters the caption, so a thumbnail pushed aside by it would no
  // longer lie under the points clicked below.
  const std::map<QString, QRect> places = Layout(window);
  QTest::mouseClick(Icon(0), Qt::LeftButton);  // the longest name, now in the caption
  QApplication::processEvents();
  for (int k = 0; k < kBrowserSlots; ++k) {
    SCOPED_TRACE(k);
    for (const QPoint inset : {QPoint(3, 3), QPoint(-4, -4)}) {
      const QRect place = places.at(QString("PicIcon_%1").arg(k));
      // A positive inset counts from the top left corner, a negative one from the bottom right, so
      // both points lie a few pixels inside the thumbnail.
      const QPoint at = inset.x() > 0 ? place.topLeft() + inset : place.bottomRight() + inset;
      // Looks up the widget as a real click would find it, so another widget covering the
      // thumbnail's edge makes the test fail.
      QWidget* hit = window.childAt(at);
      ASSERT_EQ(hit, Icon(k));
      bool opened = false;
      // A new object for each double click, as one handles a single dialog. It then closes the
      // dialog unaccepted, which is why the show is still empty at the end.
      WhenModal dialog([&](QWidget& w) { opened = qobject_cast<PlayProperties*>(&w) != nullptr; });
      QTest::mouseDClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(&window, at));
      EXPECT_TRUE(opened);
      Activate();
    }
  }
  EXPECT_EQ(state.Show.ShowCount, 0);
}

}  // namespace
}  // namespace vmb::test
