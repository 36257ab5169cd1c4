/*
 * Drives the timeline of the main form with mouse and key events and checks that the entries in
 * state.Show, the slot labels and the scroll bar agree. The item dialog is modal, so a
 * double-click returns only after it closed; a WhenDialogOpens therefore has to exist before the
 * click that opens the dialog. Entries count from 1 and slots from 0: at scroll value v, slot k
 * stands for entry 5 * v + k + 1. Tests that change state.Show directly call RedrawTimeline() to
 * bring the labels up to date.
 */
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "show/ui/PlayProperties.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

// Acts on the item dialog once it is open and modal; it records whether one opened at all.
// Anything else that comes up modally is closed. The timer keeps looking while events run and
// dies with the object, so it cannot reach into a later test.
class WhenDialogOpens {
 public:
  explicit WhenDialogOpens(std::function<void(PlayProperties&)> action) {
    // One shot for each look: the timer is idle once a modal window was handled, and only the
    // branch that found none starts it again.
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this, action] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* dialog = qobject_cast<PlayProperties*>(modal);
      if (dialog == nullptr) {
        if (modal != nullptr) {
          other = true;
          if (auto* box = qobject_cast<QMessageBox*>(modal)) otherText = box->text();
          // Left open, the window would keep its event loop running and the double-click below it
          // would not return.
          modal->close();
        } else if (++tries_ < 100) {
          // The hundredth look that finds nothing brings tries_ to 100 and is the last, so an idle
          // form is not polled without end.
          timer_.start(0);
        }
        return;
      }
      opened = true;
      action(*dialog);
      // An action that neither accepts nor cancels would leave the test stuck in the dialog's
      // loop. After OK or Cancel the dialog is hidden and its result stays as it is.
      if (dialog->isVisible()) dialog->reject();
    });
    timer_.start(0);
  }
  bool opened = false;
  // A modal window other than the item dialog came up; false together with `opened` means that the
  // timer met no modal window.
  bool other = false;
  QString otherText;  // what a message box that came up instead said

 private:
  QTimer timer_;
  int tries_ = 0;
};

class TimelinePanelTest : public MainFormFixture {
 protected:
  TimelinePanelTest() {
    // Different point counts tell the frames apart: "Points: 200" can only be frame 2 of a.ild.
    // Both files are written before a test starts the form on the folder.
    const std::vector<int> counts = {100, 200, 300, 400, 500};
    IldaBuilder five;
    for (int n : counts) five.FrameOf(0, n, 1);
    a = five.End().WriteTo(work / "a.ild");
    b = IldaBuilder().FrameOf(1, 90, 2).FrameOf(1, 30, 2).End().WriteTo(work / "b.ild");
  }

  std::string Text(const std::string& name) {
    QLabel* label = Find<QLabel>(name.c_str());
    // An absent label gives a text of its own, so that an expectation of "" cannot pass on a label
    // that is not there.
    return label == nullptr ? std::string("<missing>") : label->text().toStdString();
  }
  std::string Slot(const char* label, int k) {
    return Text(label + std::string("_") + std::to_string(k));
  }
  // Expected times go through the form's own format, so the tests do not settle on a decimal sign
  // themselves.
  std::string TwoDecimals(double value) { return form->decimalFormat().TwoDecimals(value); }
  void DoubleClick(const QString& name) {
    QWidget* w = form->findChild<QWidget*>(name);
    // A failed ASSERT leaves only this helper and the test goes on, so tests check `opened` after
    // the call where the rest depends on it.
    ASSERT_NE(w, nullptr) << name.toStdString();
    QTest::mouseDClick(w, Qt::LeftButton);
  }
  // Entries straight into the show, then the timeline redrawn as after a project was opened.
  void Fill(int count, const std::string& file, float duration = 0.5f) {
    // Adds to what the show already holds. The first value runs from 1 to 30 and starts over: i =
    // 29 gives 30, i = 30 gives 1.
    for (int i = 0; i < count; ++i)
      AddShowItem(state.Show, {std::uint8_t(1 + i % 30), 1, 1, 1, 1, 1, duration, file});
    form->RedrawTimeline();
  }

  TempDir work;
  std::string a, b;
};

TEST_F(TimelinePanelTest, StartsWithTenEmptyNumberedSlotsAndNoTime) {
  StartForm(work.path());
  for (int k = 0; k < kTimelineSlots; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Slot("LblFileNumber", k), std::to_string(k + 1));
    EXPECT_EQ(Slot("LblName2", k), "");
    EXPECT_EQ(Slot("LblPlayProperty", k), "");
  }
  EXPECT_EQ(Text("LblTotalTime"), TwoDecimals(0));
  auto* scroll = Find<QScrollBar>("HScroll1");
  // The range before anything was added; the first entry brings it down to 0, as the next test
  // sees.
  EXPECT_EQ(scroll->maximum(), 1);
  EXPECT_EQ(scroll->value(), 0);
  EXPECT_EQ(scroll->singleStep(), 1);
  EXPECT_EQ(scroll->pageStep(), 1);
  EXPECT_FALSE(Find<QPushButton>("CmdRemove")->icon().isNull());
}

TEST_F(TimelinePanelTest, AThumbnailDoubleClickAddsAnEntryAndShowsIt) {
  StartForm(work.path());
  // The index of the last file, counted from 0: a.ild is thumbnail 0 and b.ild thumbnail 1.
  ASSERT_EQ(state.Browser.LastFileIndex, 1);
  float dialogDuration = 0;
  WhenDialogOpens add([&](PlayProperties& d) {
    EXPECT_EQ(d.windowTitle(), "Add file");
    QTest::keyClick(d.Slider1, Qt::Key_PageUp);  // speed 9 -> 14
    // The slider chooses the frame and CmdMarkIn takes it as the first one. The out mark is not
    // touched, hence LastFrame 5 below.
    d.Slider3->setValue(2);
    QTest::mouseClick(d.CmdMarkIn, Qt::LeftButton);
    dialogDuration = state.ItemIndex.MarkedDuration;
    QTest::mouseClick(d.CmdOK, Qt::LeftButton);
  });
  DoubleClick("PicIcon_0");
  ASSERT_TRUE(add.opened);
  ASSERT_EQ(state.Show.ShowCount, 1);
  const ShowItem& item = state.Show.ShowItems[1];
  EXPECT_EQ(item.Path(), a);
  EXPECT_EQ(item.Speed, 14);
  EXPECT_EQ(item.FirstFrame, 2);
  EXPECT_EQ(item.LastFrame, 5);
  // Offsets count from 1: frame 2 starts after the 32-byte header of frame 1 and its 100 points of
  // 8 bytes, at 833.
  EXPECT_EQ(item.FirstFrameOffset, 1 + 32 + 800);
  EXPECT_EQ(item.Duration, dialogDuration);
  EXPECT_EQ(Slot("LblName2", 0), "a.ild");
  EXPECT_EQ(Slot("LblPlayProperty", 0), " 14K,dur: " + TwoDecimals(item.Duration) + " Sec");
  EXPECT_EQ(Text("LblTotalTime"), TwoDecimals(item.Duration));
  EXPECT_EQ(Find<QScrollBar>("HScroll1")->maximum(), 0);
  // The preview box showed frame 2 while the dialog was open.
  EXPECT_EQ(Text("LblFrames"), "Frame 2/ 5");
  EXPECT_EQ(Text("LblPoints"), "Points: 200");
}

TEST_F(TimelinePanelTest, CancellingAnAdditionLeavesTheTimelineAsItWas) {
  StartForm(work.path());
  WhenDialogOpens add([](PlayProperties& d) { QTest::mouseClick(d.CmdOK, Qt::LeftButton); });
  DoubleClick("PicIcon_0");
  ASSERT_EQ(state.Show.ShowCount, 1);
  // Were the timeline redrawn, this entry's name would now be empty.
  std::filesystem::remove(a);
  WhenDialogOpens cancel([](PlayProperties& d) { QTest::mouseClick(d.CmdCancel, Qt::LeftButton); });
  DoubleClick("PicIcon_1");
  // Without a dialog the checks below would hold as well and prove nothing about Cancel.
  ASSERT_TRUE(cancel.opened);
  EXPECT_EQ(state.Show.ShowCount, 1);
  EXPECT_FALSE(state.Show.ItemAdded);
  EXPECT_EQ(Slot("LblName2", 0), "a.ild");
}

TEST_F(TimelinePanelTest, ARefusedFileOpensNoDialogAndAddsNothing) {
  IldaBuilder().FrameOf(0, 3).Header(3, 0).Total(2).WriteTo(work / "c.ild");
  StartForm(work.path());
  // The action would accept the item dialog, so if c.ild, the third thumbnail, were let through,
  // it would end up as an entry.
  WhenDialogOpens add([](PlayProperties& d) { QTest::mouseClick(d.CmdOK, Qt::LeftButton); });
  DoubleClick("PicIcon_2");
  EXPECT_FALSE(add.opened);
  EXPECT_TRUE(add.other);  // the message box
  EXPECT_EQ(state.Show.ShowCount, 0);
}

TEST_F(TimelinePanelTest, AFullShowTakesNoAdditionAndSaysSoInTheStatusAreaAndOnceInABox) {
  StartForm(work.path());
  Fill(253, b);
  auto* status = Find<QStatusBar>("StatusBar");
  struct Case {
    const char* what;
    int entries;
    bool box;  // whether the message box comes up besides the status area
  };
  for (const Case& c : {Case{"the first time", 254, true}, Case{"the next time", 254, false},
                        Case{"a show of 255 from a project", 255, false}}) {
    SCOPED_TRACE(c.what);
    // Tops the show up to 254, then not at all, then to 255: AddShowItem still takes an entry
    // where the double-click is refused.
    if (state.Show.ShowCount < c.entries) Fill(c.entries - state.Show.ShowCount, b);
    const QString full = QString(
                             "The show is full: it holds %1 entries, and entries are added "
                             "only up to 254.")
                             .arg(c.entries);
    WhenDialogOpens add([](PlayProperties& d) { QTest::mouseClick(d.CmdOK, Qt::LeftButton); });
    DoubleClick("PicIcon_0");
    EXPECT_FALSE(add.opened);
    EXPECT_EQ(add.other, c.box);
    EXPECT_EQ(add.otherText, c.box ? full : QString());
    EXPECT_EQ(status->currentMessage(), full);
    EXPECT_EQ(state.Show.ShowCount, c.entries);
  }
  // One step for every five entries: 255 / 5 = 51.
  EXPECT_EQ(Find<QScrollBar>("HScroll1")->maximum(), 51);

  // With room again the status area clears and the dialog opens.
  ASSERT_TRUE(RemoveLastShowItem(state.Show));
  // One removal would leave 254, which is still full. From 253 the accepted dialog brings the
  // count back to 254.
  ASSERT_TRUE(RemoveLastShowItem(state.Show));
  WhenDialogOpens add([](PlayProperties& d) { QTest::mouseClick(d.CmdOK, Qt::LeftButton); });
  DoubleClick("PicIcon_0");
  EXPECT_TRUE(add.opened);
  EXPECT_EQ(status->currentMessage(), "");
  EXPECT_EQ(state.Show.ShowCount, 254);
}

TEST_F(TimelinePanelTest, TheScrollBarPagesByFivesAndTimesOnlyTheEntriesOnView) {
  StartForm(work.path());
  for (int i = 1; i <= 12; ++i)
    AddShowItem(state.Show, {9, 1, 1, 1, 1, 1, float(i) * 0.5f, i % 2 == 0 ? a : b});
  form->RedrawTimeline();
  auto* scroll = Find<QScrollBar>("HScroll1");
  EXPECT_EQ(scroll->maximum(), 2);
  // Entries 1 to 10 only: 0.5 * (1 + 2 + ... + 10) = 27.5.
  EXPECT_EQ(Text("LblTotalTime"), TwoDecimals(27.5));
  // No redraw is called from here on: moving the bar has to update both the show's position and
  // the slots.
  scroll->setValue(1);
  EXPECT_EQ(state.Show.TimelineValue, 1);
  for (int k = 0; k < kTimelineSlots; ++k) {
    SCOPED_TRACE(k);
    // Slots 0 to 9 now stand for entries 6 to 15. Those past 12 keep their number but have no
    // name.
    const int n = k + 6;
    EXPECT_EQ(Slot("LblFileNumber", k), std::to_string(n));
    EXPECT_EQ(Slot("LblName2", k), n > 12 ? "" : n % 2 == 0 ? "a.ild" : "b.ild");
  }
  EXPECT_EQ(Text("LblTotalTime"), TwoDecimals(0.5 * (6 + 7 + 8 + 9 + 10 + 11 + 12)));
  // Beside the page's time, the whole show's, whatever page is on view.
  EXPECT_EQ(Text("LblShowTime"), TwoDecimals(0.5 * 78));

  // A double-click edits the entry its slot shows, whatever the browser shows.
  int edited = 0;
  WhenDialogOpens edit([&](PlayProperties& d) {
    // Read while the dialog is open, since the edit state is cleared by the time the double-click
    // returns.
    edited = state.Show.EditIndex;
    EXPECT_TRUE(state.Show.EditMode);
    EXPECT_EQ(d.windowTitle(), QString("Edit file"));
    QTest::mouseClick(d.CmdCancel, Qt::LeftButton);
  });
  DoubleClick("PicFile_1");
  EXPECT_TRUE(edit.opened);
  EXPECT_EQ(edited, 7);
  EXPECT_FALSE(state.Show.EditMode);

  // A dialog opened by mistake would run its own event loop, in which the timer fires and sets
  // `opened`, so no wait is needed.
  WhenDialogOpens none([](PlayProperties&) {});
  DoubleClick("PicFile_8");  // entry 14 does not exist
  EXPECT_FALSE(none.opened);
}

TEST_F(TimelinePanelTest, AnEditReplacesTheEntryAndRedraws) {
  StartForm(work.path());
  WhenDialogOpens add([](PlayProperties& d) { QTest::mouseClick(d.CmdOK, Qt::LeftButton); });
  DoubleClick("PicIcon_0");
  ASSERT_EQ(state.Show.ShowCount, 1);
  WhenDialogOpens edit([](PlayProperties& d) {
    EXPECT_EQ(d.LblMarkIn->text(), "1");
    EXPECT_EQ(d.LblMarkOut->text(), "5");
    d.Slider3->setValue(4);
    QTest::mouseClick(d.CmdMarkOut, Qt::LeftButton);
    d.Slider1->setValue(20);
    QTest::mouseClick(d.CmdOK, Qt::LeftButton);
  });
  DoubleClick("PicFile_0");
  ASSERT_TRUE(edit.opened);
  EXPECT_EQ(state.Show.ShowCount, 1);
  const ShowItem& item = state.Show.ShowItems[1];
  EXPECT_EQ(item.LastFrame, 4);
  EXPECT_EQ(item.Speed, 20);
  // Frames 1 to 4 have 100 + 200 + 300 + 400 = 1000 points; at 20 thousand points a second they
  // take 0.05 seconds.
  EXPECT_FLOAT_EQ(item.Duration, 1000.0f / 20000);
  EXPECT_EQ(Slot("LblPlayProperty", 0), " 20K,dur: " + TwoDecimals(item.Duration) + " Sec");
  EXPECT_FALSE(state.Show.EditMode);
}

TEST_F(TimelinePanelTest, TheRemoveButtonDropsTheLastEntryOnly) {
  StartForm(work.path());
  Fill(6, a, 1.5f);
  EXPECT_EQ(Text("LblTotalTime"), TwoDecimals(9));
  auto* remove = Find<QPushButton>("CmdRemove");
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(state.Show.ShowCount, 5);
  EXPECT_EQ(Slot("LblName2", 5), "");
  EXPECT_EQ(Slot("LblPlayProperty", 5), "");
  EXPECT_EQ(Slot("LblName2", 4), "a.ild");
  EXPECT_EQ(Text("LblTotalTime"), TwoDecimals(7.5));
  EXPECT_EQ(Find<QScrollBar>("HScroll1")->maximum(), 1);  // the range stays
  // Two clicks more than the five entries left: removing from an empty show must change nothing.
  for (int i = 0; i < 7; ++i) QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(state.Show.ShowCount, 0);
  EXPECT_EQ(Slot("LblName2", 0), "");
  EXPECT_EQ(Text("LblTotalTime"), TwoDecimals(0));
}

TEST_F(TimelinePanelTest, ASlotWhoseFileIsGoneShowsNoNameAndTheRestGoesOn) {
  StartForm(work.path());
  const std::string gone = (work / "gone.ild").string();
  // A copy under its own name, so that removing it leaves b.ild in place.
  std::filesystem::copy_file(b, gone);
  Fill(1, gone, 2.0f);
  Fill(1, a, 1.0f);
  EXPECT_EQ(Slot("LblName2", 0), "gone.ild");
  std::filesystem::remove(gone);
  form->RedrawTimeline();
  EXPECT_EQ(Slot("LblName2", 0), "");
  // The properties come from the entry and outlive the file; its 2 seconds also stay in the total
  // of 3.
  EXPECT_NE(Slot("LblPlayProperty", 0), "");
  EXPECT_EQ(Slot("LblName2", 1), "a.ild");
  EXPECT_EQ(Text("LblTotalTime"), TwoDecimals(3));
  // Editing it reports the missing file and changes nothing.
  WhenDialogOpens edit([](PlayProperties& d) { QTest::mouseClick(d.CmdOK, Qt::LeftButton); });
  DoubleClick("PicFile_0");
  EXPECT_FALSE(edit.opened);
  EXPECT_TRUE(edit.other);
  EXPECT_EQ(state.Show.ShowItems[1].Path(), gone);
  EXPECT_FALSE(state.Show.EditMode);
}

// Whether every pixel of the image is `colour`.
bool AllPixels(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != colour) return false;
  // An image without pixels gets here too, so `true` tells something only after the same box has
  // given `false`.
  return true;
}

TEST_F(TimelinePanelTest, ASlotFollowsItsFileGoingAndComingBackWithoutAChangeOfTheShow) {
  StartForm(work.path());
  const std::string clip = (work / "clip.ild").string();
  std::filesystem::copy_file(b, clip);
  Fill(1, clip);
  auto* box = Find<DrawingBox>("PicFile_0");
  const QRgb black = qRgb(0, 0, 0);
  ASSERT_EQ(Slot("LblName2", 0), "clip.ild");
  ASSERT_FALSE(AllPixels(box->image(), black));

  std::filesystem::remove(clip);
  // Runs events for up to five seconds. RedrawTimeline() is not called, so the panel has to notice
  // the missing file by itself.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Slot("LblName2", 0).empty(); }, 5000));
  EXPECT_TRUE(AllPixels(box->image(), black));  // the frame is gone with its file
  std::filesystem::copy_file(b, clip);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Slot("LblName2", 0) == "clip.ild"; }, 5000));
  EXPECT_FALSE(AllPixels(box->image(), black));
  EXPECT_EQ(state.Show.ShowCount, 1);
}

TEST_F(TimelinePanelTest, ThePreviewCaptionNamesTheFileWhoseFramesTheBoxShows) {
  StartForm(work.path());
  Fill(1, b);
  QTest::mouseClick(Find<QWidget>("PicIcon_0"), Qt::LeftButton);  // a.ild
  ASSERT_EQ(form->frame1->title(), "Preview: a.ild");
  // Filled inside the action, because the title during the edit can be read only while the dialog
  // is open.
  QString whileEditing;
  WhenDialogOpens edit([&](PlayProperties& d) {
    d.Slider3->setValue(2);  // draws frame 2 of b.ild into the box
    whileEditing = form->frame1->title();
    QTest::mouseClick(d.CmdCancel, Qt::LeftButton);
  });
  DoubleClick("PicFile_0");
  ASSERT_TRUE(edit.opened);
  EXPECT_EQ(whileEditing, "Preview: b.ild");
  EXPECT_EQ(form->frame1->title(), "Preview: b.ild");  // the box still shows it
  // Play plays the file chosen in the browser, and the caption says so again.
  QTest::mouseClick(form->frame1->CmdPlay, Qt::LeftButton);
  EXPECT_EQ(form->frame1->title(), "Preview: a.ild");
  EXPECT_EQ(state.Browser.SelectedFile, a);
}

TEST_F(TimelinePanelTest, RedrawingFollowsTheShowsScrollRange) {
  StartForm(work.path());
  Fill(17, a);
  // Set by hand after Fill, so the redraw has to take range and position from the show and not
  // from the scroll bar.
  state.Show.TimelineMax = 3;
  state.Show.TimelineValue = 2;
  form->RedrawTimeline();
  auto* scroll = Find<QScrollBar>("HScroll1");
  EXPECT_EQ(scroll->maximum(), 3);
  EXPECT_EQ(scroll->value(), 2);
  // Position 2 skips two steps of five entries, so slot 0 stands for entry 11 and slot 6 for entry
  // 17.
  EXPECT_EQ(Slot("LblFileNumber", 0), "11");
  EXPECT_EQ(Slot("LblName2", 6), "a.ild");  // entry 17
  EXPECT_EQ(Slot("LblName2", 7), "");
  state.Show.TimelineMax = 1;  // a position beyond the range moves back to it
  form->RedrawTimeline();
  EXPECT_EQ(scroll->value(), 1);
  // The corrected position is written back to the show as well, so bar and show do not drift
  // apart.
  EXPECT_EQ(state.Show.TimelineValue, 1);
  EXPECT_EQ(Slot("LblFileNumber", 0), "6");
}

}  // namespace
}  // namespace vmb::test
