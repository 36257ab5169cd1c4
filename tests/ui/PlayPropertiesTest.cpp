/*
 * Drives the dialog that adds or edits a show entry, using ILDA files written to a temporary
 * directory and fakes that record its drawing and messages. The fixture's Open stores the file
 * name in the shared state, then builds and loads a dialog without running it modally, so a test
 * can click and move sliders directly and compare labels, frame index and show state afterwards.
 * The dialog works on the fixture's state in place, so settings carry over from one Open to the
 * next within a test. The two modal tests call the dialog's own Open and act from timers instead.
 * A last test paints the range slider on its own.
 */
#include "show/ui/PlayProperties.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/AppState.h"
#include "support/Durations.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb::test {
namespace {

// Point counts of the test files' frames: frame i has kPoints[i - 1] points.
const std::vector<int> kPoints = {30, 45, 25, 60, 10, 90, 15, 20, 35, 40, 55, 75};

// Expected playing time of frames first to last, counted from 1 with both ends included. It is
// tied to the point counts of twelve.ild, so it means nothing for single.ild, whose test works out
// 40 / 9000 by hand.
float Seconds(int first, int last, int speed, int repeat) {
  return ReferenceDuration(kPoints, first, last, speed, repeat);
}

// GoogleTest builds a new fixture for each test, so files, state and fakes never leak between
// tests. Within one test they persist across several dialogs, which the cancel and edit tests
// depend on.
class PlayPropertiesTest : public testing::Test {
 protected:
  PlayPropertiesTest() {
    IldaBuilder builder;
    // Formats 0 and 1 alternate, and in ILDA their point records differ in size (8 and 6 bytes),
    // so a frame's offset can't be found by assuming one record size for the file.
    for (std::size_t i = 0; i < kPoints.size(); ++i)
      builder.FrameOf(std::uint8_t(i % 2), kPoints[i], 1);
    twelve = builder.End().WriteTo(dir / "twelve.ild");
    single = IldaBuilder().FrameOf(0, 40).End().WriteTo(dir / "single.ild");
    // The starting point for an addition: 9K and 1X. Tests that expect " 9K", " 1X" or a step from
    // 9 to 14 rely on these two values.
    state.Show.ItemSpeed = 9;
    state.Show.ItemRepeat = 1;
  }

  // A fresh dialog, loaded for `file` (an addition unless EditMode is set).
  PlayProperties& Open(const std::string& file) {
    // The name must be in the state before Load runs. Assigning the new dialog destroys the
    // previous one, so a reference from an earlier Open dangles after this and must not be used
    // again. Load's result goes to a member because the return value is the dialog; tests check it
    // with ASSERT_TRUE(loaded).
    state.Show.ItemFile = file;
    dialog = std::make_unique<PlayProperties>(Session(), preview, messages, format);
    loaded = dialog->Load();
    return *dialog;
  }

  // Hands the dialog the fixture's own objects. Its changes to the show settings, the frame index
  // and the frame count are visible here afterwards, which is how the tests observe them.
  PlayProperties::Session Session() { return {state.Show, index, state.FrameCount, state.Colors}; }
  std::string Duration(float seconds) const { return format.TwoDecimals(seconds) + " Sec"; }
  std::string Text(const QLabel* label) const { return label->text().toStdString(); }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // An entry in slot 1 for an edit.
  void EditEntry(std::int32_t first, std::int32_t last, std::uint8_t speed, std::uint8_t repeat) {
    // The offsets of 1 and the duration of 0.5 don't match the frames passed in, so a stored edit
    // passes the later checks only if it worked them out again. The entry lands in slot 1 only
    // while the show is empty, hence the reset of ShowCount in the clamping test.
    AddShowItem(state.Show, {speed, repeat, first, last, 1, 1, 0.5f, twelve});
    state.Show.ItemAdded = false;
    state.Show.EditMode = true;
    state.Show.EditIndex = 1;
  }

  TempDir dir;
  std::string twelve, single;
  AppState state;
  FrameIndex index;
  RecordingPreview preview;
  RecordingMessages messages;
  PlainDecimalFormat format;
  // Declared after the state, index and fakes it was given, so it is destroyed before them. Moving
  // it above them would leave the dialog alive with references to dead objects.
  std::unique_ptr<PlayProperties> dialog;
  bool loaded = false;
};

TEST_F(PlayPropertiesTest, HasItsCaptionRowsRangesAndToolTips) {
  PlayProperties& d = Open(twelve);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(d.windowTitle(), "Add file");
  EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
  struct Range {
    QSlider* slider;
    int min, max, single, page;
  };
  // Slider3 runs to 12 because twelve.ild has been loaded; the other two ranges don't depend on
  // the file.
  for (const Range& r : {Range{d.Slider1, 1, 30, 1, 5}, Range{d.Slider2, 1, 100, 1, 5},
                         Range{d.Slider3, 1, 12, 1, 5}}) {
    SCOPED_TRACE(r.slider->objectName().toStdString());
    EXPECT_EQ(r.slider->minimum(), r.min);
    EXPECT_EQ(r.slider->maximum(), r.max);
    EXPECT_EQ(r.slider->singleStep(), r.single);
    EXPECT_EQ(r.slider->pageStep(), r.page);
  }
  struct Tip {
    QPushButton* button;
    const char *caption, *tip;
  };
  for (const Tip& t : {Tip{d.Command2, "<", "Previous Frame"}, Tip{d.Command1, ">", "Next Frame"},
                       Tip{d.CmdMarkIn, "Mark In", "Mark first frame"},
                       Tip{d.CmdMarkOut, "Mark Out", "Mark last frame"},
                       Tip{d.CmdCancel, "Cancel", ""}, Tip{d.CmdOK, "OK", ""}}) {
    SCOPED_TRACE(t.caption);
    EXPECT_EQ(t.button->text(), t.caption);
    EXPECT_EQ(t.button->toolTip(), t.tip);
    EXPECT_TRUE(t.button->isEnabled());
  }
  EXPECT_TRUE(d.Command1->font().bold());
  EXPECT_TRUE(d.Command2->font().bold());
  // Looks the widgets up by object name rather than by member, so renaming an object breaks this
  // even when the member keeps its name.
  for (const char* name : {"Slider1", "Slider2", "Slider3", "LblPPS", "LblDelay", "LblMarkIn",
                           "LblMarkOut", "LblFileDuration", "CmdOK", "CmdCancel"})
    EXPECT_NE(d.findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(PlayPropertiesTest, AnAdditionMarksTheWholeFileAndTimesIt) {
  PlayProperties& d = Open(twelve);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Text(d.LblMarkIn), "1");
  EXPECT_EQ(Text(d.LblMarkOut), "12");
  EXPECT_EQ(d.Slider3->selectionStart(), 1);
  // The selection length is last minus first, not a frame count: 12 - 1 = 11 for twelve frames. A
  // single marked frame therefore has length 0.
  EXPECT_EQ(d.Slider3->selectionLength(), 11);
  EXPECT_EQ(d.Slider3->value(), 1);
  EXPECT_EQ(Text(d.LblPPS), " 9K");
  EXPECT_EQ(Text(d.LblDelay), " 1X");
  EXPECT_EQ(Text(d.LblFileDuration), Duration(Seconds(1, 12, 9, 1)));
  // Compares floats exactly, so the dialog and the reference must round the same way. The label
  // alone would hide small differences, as it shows only two decimals.
  EXPECT_EQ(index.MarkedDuration, Seconds(1, 12, 9, 1));
  EXPECT_EQ(state.FrameCount, 12);
  // The frame slider stood at 1 already, so nothing was drawn.
  EXPECT_EQ(preview.canvas.clears, 0);
  EXPECT_TRUE(messages.shown.empty());
}

// A Qt slider emits valueChanged only when its value really changes. Speed 1 is the slider's
// minimum, so setting it may raise no signal, and the label must be filled in without relying on
// one.
TEST_F(PlayPropertiesTest, ASpeedOfOneStillShowsItsLabel) {
  state.Show.ItemSpeed = 1;
  PlayProperties& d = Open(twelve);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Text(d.LblPPS), " 1K");
  EXPECT_EQ(Text(d.LblFileDuration), Duration(Seconds(1, 12, 1, 1)));
}

TEST_F(PlayPropertiesTest, MovingTheSpeedAndRepeatSlidersRetimesAtOnce) {
  PlayProperties& d = Open(twelve);
  ASSERT_TRUE(loaded);
  // Both sliders are moved by key so that their step sizes are exercised too: Page Up adds the
  // page step of 5, and the right arrow adds the single step of 1.
  d.show();
  d.Slider1->setFocus();
  QTest::keyClick(d.Slider1, Qt::Key_PageUp);  // a large step: 9 -> 14
  EXPECT_EQ(state.Show.ItemSpeed, 14);
  EXPECT_EQ(Text(d.LblPPS), " 14K");
  EXPECT_EQ(Text(d.LblFileDuration), Duration(Seconds(1, 12, 14, 1)));
  QTest::keyClick(d.Slider2, Qt::Key_Right);  // a small step: 1 -> 2
  EXPECT_EQ(state.Show.ItemRepeat, 2);
  EXPECT_EQ(Text(d.LblDelay), " 2X");
  EXPECT_EQ(Text(d.LblFileDuration), Duration(Seconds(1, 12, 14, 2)));
  EXPECT_EQ(index.MarkedDuration, Seconds(1, 12, 14, 2));
}

TEST_F(PlayPropertiesTest, TheFrameButtonsStepThroughTheFileAndStopAtItsEnds) {
  PlayProperties& d = Open(twelve);
  ASSERT_TRUE(loaded);
  Click(d.Command2);  // "<" at frame 1
  EXPECT_EQ(d.Slider3->value(), 1);
  // The value stays at 1, so there is no change to react to and no redraw. The first step to frame
  // 2 then brings the count of clears to exactly 1.
  EXPECT_EQ(preview.canvas.clears, 0);
  Click(d.Command1);
  EXPECT_EQ(d.Slider3->value(), 2);
  EXPECT_EQ(preview.frames, "Frame 2/ 12");
  EXPECT_EQ(preview.points, "Points: 45");
  EXPECT_EQ(preview.canvas.clears, 1);
  // One recorded line per point: frame 2 has 45 points.
  EXPECT_EQ(preview.canvas.lines.size(), 45u);
  d.Slider3->setValue(12);
  EXPECT_EQ(preview.points, "Points: 75");
  // Taken after the jump to frame 12, so an equal count later proves that the button at the end of
  // the file caused no redraw.
  const int clears = preview.canvas.clears;
  Click(d.Command1);  // ">" at the last frame
  EXPECT_EQ(d.Slider3->value(), 12);
  EXPECT_EQ(preview.canvas.clears, clears);
  Click(d.Command2);
  EXPECT_EQ(d.Slider3->value(), 11);
  EXPECT_EQ(preview.frames, "Frame 11/ 12");
}

// Mark In wins whichever button breaks the order. Marking out at 3 with Mark In at 5 moves the new
// Mark Out up to 5, while marking in at 8 with Mark Out at 6 pulls Mark Out along to 8. The test
// goes through both cases, then widens the range to 2 to 10 and stores it.
TEST_F(PlayPropertiesTest, TheMarkButtonsKeepTheRangeInOrder) {
  PlayProperties& d = Open(twelve);
  ASSERT_TRUE(loaded);
  d.Slider3->setValue(5);
  Click(d.CmdMarkIn);
  d.Slider3->setValue(3);
  Click(d.CmdMarkOut);  // below Mark In: the range is the single frame 5
  EXPECT_EQ(index.MarkIn, 5);
  EXPECT_EQ(index.MarkOut, 5);
  EXPECT_EQ(Text(d.LblMarkIn), "5");
  EXPECT_EQ(Text(d.LblMarkOut), "5");
  EXPECT_EQ(d.Slider3->selectionStart(), 5);
  EXPECT_EQ(d.Slider3->selectionLength(), 0);
  EXPECT_EQ(Text(d.LblFileDuration), Duration(Seconds(5, 5, 9, 1)));

  d.Slider3->setValue(6);
  Click(d.CmdMarkOut);
  d.Slider3->setValue(8);
  Click(d.CmdMarkIn);  // above Mark Out: both become 8
  EXPECT_EQ(index.MarkIn, 8);
  EXPECT_EQ(index.MarkOut, 8);
  EXPECT_EQ(Text(d.LblMarkOut), "8");

  d.Slider3->setValue(2);
  Click(d.CmdMarkIn);
  d.Slider3->setValue(10);
  Click(d.CmdMarkOut);
  EXPECT_EQ(d.Slider3->selectionStart(), 2);
  EXPECT_EQ(d.Slider3->selectionLength(), 8);
  EXPECT_EQ(Text(d.LblFileDuration), Duration(Seconds(2, 10, 9, 1)));

  Click(d.CmdOK);
  ASSERT_EQ(state.Show.ShowCount, 1);
  // Show entries are counted from 1, so the first one stored is at index 1. FrameOffsets is
  // indexed by frame number in the same way.
  const ShowItem& item = state.Show.ShowItems[1];
  EXPECT_EQ(item.FirstFrame, 2);
  EXPECT_EQ(item.LastFrame, 10);
  EXPECT_EQ(item.FirstFrameOffset, index.FrameOffsets[2]);
  EXPECT_EQ(item.LastFrameOffset, index.FrameOffsets[10]);
  EXPECT_EQ(item.Duration, Seconds(2, 10, 9, 1));
  EXPECT_EQ(item.Speed, 9);
  EXPECT_EQ(item.FrameRepeat, 1);
  EXPECT_EQ(item.Path(), twelve);
  EXPECT_TRUE(state.Show.ItemAdded);
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(PlayPropertiesTest, ASingleFrameFileDisablesTheFrameControls) {
  PlayProperties& d = Open(single);
  ASSERT_TRUE(loaded);
  // The list type is spelled out because the slider and the buttons have different pointer types,
  // from which no common element type could be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{d.Slider3, d.Command1, d.Command2, d.CmdMarkIn,
                                                    d.CmdMarkOut})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(d.Slider3->maximum(), 2);  // its starting range
  EXPECT_EQ(Text(d.LblMarkIn), "1");
  EXPECT_EQ(Text(d.LblMarkOut), "1");
  // OK must still work with the frame controls disabled, storing the only frame as both first and
  // last.
  Click(d.CmdOK);
  ASSERT_EQ(state.Show.ShowCount, 1);
  EXPECT_EQ(state.Show.ShowItems[1].FirstFrame, 1);
  EXPECT_EQ(state.Show.ShowItems[1].LastFrame, 1);
  // Offsets count from 1, so the frame at the very start of the file has offset 1, not 0.
  EXPECT_EQ(state.Show.ShowItems[1].FirstFrameOffset, 1);
  EXPECT_FLOAT_EQ(state.Show.ShowItems[1].Duration, 40.0f / 9000);
}

TEST_F(PlayPropertiesTest, AnEditStartsFromTheEntryAndReplacesIt) {
  EditEntry(3, 7, 12, 4);
  PlayProperties& d = Open(twelve);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(d.windowTitle(), QString("Edit file"));
  EXPECT_EQ(d.Slider1->value(), 12);
  EXPECT_EQ(d.Slider2->value(), 4);
  EXPECT_EQ(Text(d.LblPPS), " 12K");
  EXPECT_EQ(Text(d.LblDelay), " 4X");
  EXPECT_EQ(Text(d.LblMarkIn), "3");
  EXPECT_EQ(Text(d.LblMarkOut), "7");
  EXPECT_EQ(d.Slider3->selectionStart(), 3);
  // Frames 3 to 7 give a length of 7 - 3 = 4.
  EXPECT_EQ(d.Slider3->selectionLength(), 4);
  EXPECT_EQ(Text(d.LblFileDuration), Duration(Seconds(3, 7, 12, 4)));
  // The frame slider goes to Mark In, which shows that frame.
  EXPECT_EQ(d.Slider3->value(), 3);
  EXPECT_EQ(preview.frames, "Frame 3/ 12");
  EXPECT_EQ(preview.points, "Points: 25");
  d.Slider1->setValue(20);
  Click(d.CmdOK);
  // Still one entry: the edit overwrites slot 1 instead of appending.
  EXPECT_EQ(state.Show.ShowCount, 1);
  EXPECT_FALSE(state.Show.ItemAdded);  // an edit leaves it alone
  const ShowItem& item = state.Show.ShowItems[1];
  EXPECT_EQ(item.Speed, 20);
  EXPECT_EQ(item.FirstFrame, 3);
  EXPECT_EQ(item.LastFrame, 7);
  EXPECT_EQ(item.FirstFrameOffset, index.FrameOffsets[3]);
  EXPECT_EQ(item.Duration, Seconds(3, 7, 20, 4));
}

// Mark In is 1, where the frame slider already stands, so loading draws nothing and the fake keeps
// its initial "unset". Moving to frame 4 afterwards shows that the preview does respond once the
// value changes.
TEST_F(PlayPropertiesTest, AnEditFromFrameOneLeavesThePreviewAlone) {
  EditEntry(1, 4, 9, 1);
  PlayProperties& d = Open(twelve);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(preview.canvas.clears, 0);
  EXPECT_EQ(preview.frames, "unset");
  d.Slider3->setValue(4);
  EXPECT_EQ(preview.points, "Points: 60");
}

TEST_F(PlayPropertiesTest, AnEntryOutsideTheSliderRangesOpensClamped) {
  struct Case {
    std::uint8_t speed, repeat;
    int expectedSpeed, expectedRepeat;
  };
  // Covers the value below both minimums, the first value above each maximum, and the largest a
  // byte can hold. The clamped numbers must also reach the state, since the playing time is
  // computed from them.
  for (const Case& c : {Case{0, 0, 1, 1}, Case{31, 101, 30, 100}, Case{255, 255, 30, 100}}) {
    // The cast makes the trace print a number; a std::uint8_t would print as a character.
    SCOPED_TRACE(int(c.speed));
    state.Show.ShowCount = 0;
    EditEntry(2, 3, c.speed, c.repeat);
    PlayProperties& d = Open(twelve);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(d.Slider1->value(), c.expectedSpeed);
    EXPECT_EQ(d.Slider2->value(), c.expectedRepeat);
    EXPECT_EQ(state.Show.ItemSpeed, c.expectedSpeed);
    EXPECT_EQ(state.Show.ItemRepeat, c.expectedRepeat);
    EXPECT_EQ(Text(d.LblPPS), SignedText(c.expectedSpeed) + "K");
    EXPECT_EQ(Text(d.LblFileDuration), Duration(Seconds(2, 3, c.expectedSpeed, c.expectedRepeat)));
  }
}

TEST_F(PlayPropertiesTest, CancelStoresNothingAndGivesBackAMovedSpeed) {
  // Starts out true so that the later check proves Cancel itself clears it.
  state.Show.ItemAdded = true;
  PlayProperties& d = Open(twelve);
  ASSERT_TRUE(loaded);
  d.Slider1->setValue(25);
  EXPECT_EQ(state.Show.ItemSpeed, 25);  // the playing time follows at once
  Click(d.CmdCancel);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(state.Show.ShowCount, 0);
  EXPECT_FALSE(state.Show.ItemAdded);
  EXPECT_EQ(state.Show.ItemSpeed, 9);
  // Reopening shows that the restored 9K is what the next addition really starts from, not just
  // what the state holds.
  PlayProperties& again = Open(twelve);
  EXPECT_EQ(again.Slider1->value(), 9);
  EXPECT_EQ(Text(again.LblPPS), " 9K");
}

TEST_F(PlayPropertiesTest, AnAdditionStartsFromTheLastAdditionWhateverCameBetween) {
  // The last addition: 12K, 2X.
  PlayProperties& added = Open(twelve);
  added.Slider1->setValue(12);
  added.Slider2->setValue(2);
  Click(added.CmdOK);
  ASSERT_EQ(state.Show.ShowCount, 1);
  struct Case {
    const char* what;
    bool edit;
    std::function<void(PlayProperties&)> close;
  };
  // Each way of closing runs between the same 12K 2X addition and a new one. None may leave its
  // own 30K 3X or 25K 7X behind as the next starting values.
  for (const Case& c : {
           Case{"an edit of a 30K 3X entry cancelled", true,
                [this](PlayProperties& d) { Click(d.CmdCancel); }},
           Case{"an edit of a 30K 3X entry stored", true,
                [this](PlayProperties& d) { Click(d.CmdOK); }},
           Case{"an edit closed by its close box", true,
                [](PlayProperties& d) {
                  // QDialog's own close handling rejects only a visible dialog, so it has to be
                  // shown before it is closed.
                  d.show();
                  d.close();
                }},
           Case{"an addition moved to 25K 7X and cancelled", false,
                [this](PlayProperties& d) {
                  d.Slider1->setValue(25);
                  d.Slider2->setValue(7);
                  Click(d.CmdCancel);
                }},
       }) {
    SCOPED_TRACE(c.what);
    if (c.edit) {
      // Writes the entry directly on each round, as EditEntry would append another one and spoil
      // the final count of 1.
      state.Show.ShowItems[1].Speed = 30;
      state.Show.ShowItems[1].FrameRepeat = 3;
      state.Show.EditMode = true;
      state.Show.EditIndex = 1;
    }
    PlayProperties& between = Open(twelve);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(between.Slider1->value(), c.edit ? 30 : 12);
    c.close(between);
    // The next Open must be an addition. With EditMode still set it would load the 30K entry and
    // the checks below would fail.
    state.Show.EditMode = false;
    PlayProperties& next = Open(twelve);
    EXPECT_EQ(next.Slider1->value(), 12);
    EXPECT_EQ(next.Slider2->value(), 2);
    EXPECT_EQ(Text(next.LblPPS), " 12K");
    EXPECT_EQ(Text(next.LblDelay), " 2X");
  }
  EXPECT_EQ(state.Show.ShowCount, 1);
}

// Unlike Cancel, which clears ItemAdded, the close box must leave it as it was.
TEST_F(PlayPropertiesTest, TheCloseBoxStoresNothingAndLeavesItemAdded) {
  state.Show.ItemAdded = true;
  PlayProperties& d = Open(twelve);
  ASSERT_TRUE(loaded);
  d.show();
  d.close();
  EXPECT_EQ(state.Show.ShowCount, 0);
  EXPECT_TRUE(state.Show.ItemAdded);
}

TEST_F(PlayPropertiesTest, ARefusedFileClosesTheDialogAfterItsMessage) {
  // Header type 2 is ILDA's colour palette section, placed after two ordinary frames, so the file
  // is refused for its table and not for an empty or unreadable start.
  const std::string table =
      IldaBuilder().FrameOf(0, 3).FrameOf(0, 3).Header(2, 0).Total(3).WriteTo(dir / "t.ild");
  state.Show.ItemFile = table;
  state.Show.ItemAdded = false;
  bool opened = false;
  // Should the dialog open after all, this closes it so the test does not hang. The timer
  // dies with the test, so it cannot fire into a later one.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  // A zero timer fires only when an event loop runs. If Open returns without starting one, the
  // guard never fires and opened stays false.
  guard.start(0);
  PlayProperties d(Session(), preview, messages, format);
  EXPECT_EQ(d.Open(), QDialog::Rejected);
  EXPECT_FALSE(opened);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Color tables found! Sorry, this data is not supported.");
  EXPECT_EQ(messages.shown[0].title, kProgramName);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  EXPECT_EQ(state.Show.ShowCount, 0);
  EXPECT_FALSE(state.Show.ItemAdded);
}

TEST_F(PlayPropertiesTest, RunsModallyUntilOk) {
  state.Show.ItemFile = twelve;
  QString title;
  // Must be queued before Open, which blocks until the dialog closes. The timer fires inside the
  // modal loop and its click on OK is what lets Open return.
  QTimer::singleShot(0, [&] {
    auto* modal = qobject_cast<PlayProperties*>(QApplication::activeModalWidget());
    ASSERT_NE(modal, nullptr);
    title = modal->windowTitle();
    QTest::mouseClick(modal->CmdOK, Qt::LeftButton);
  });
  PlayProperties d(Session(), preview, messages, format);
  EXPECT_EQ(d.Open(), QDialog::Accepted);
  EXPECT_EQ(title, "Add file");
  EXPECT_EQ(state.Show.ShowCount, 1);
  EXPECT_EQ(state.Show.ShowItems[1].LastFrame, 12);
}

// How many pixels of the slider show the highlight colour.
int HighlightPixels(SelectionSlider& slider) {
  // grab renders the widget without showing it. Only pixels of exactly the highlight colour count,
  // so blended edges are left out.
  const QImage image = slider.grab().toImage();
  const QRgb highlight = slider.palette().color(QPalette::Highlight).rgb();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == highlight ? 1 : 0;
  return count;
}

TEST(SelectionSlider, PaintsItsSelectionInTheGroove) {
  SelectionSlider slider;
  slider.setRange(1, 100);
  slider.resize(300, 30);
  slider.setSelection(1, 0);
  // An empty selection gives the baseline, as the style may use the highlight colour for other
  // parts of the slider. Length 80 of a range of 99 covers roughly four fifths of a 300 pixel
  // widget, well beyond the margin of 100.
  const int narrow = HighlightPixels(slider);
  slider.setSelection(10, 80);
  const int wide = HighlightPixels(slider);
  EXPECT_GT(wide, narrow + 100);
  EXPECT_EQ(slider.selectionStart(), 10);
  EXPECT_EQ(slider.selectionLength(), 80);
}

}  // namespace
}  // namespace vmb::test
