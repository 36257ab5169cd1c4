/*
 * Tests file and show previews through the main form's real buttons, check boxes and menu. The
 * click that starts a preview returns only when the preview has ended, so anything to be done or
 * checked while it runs is queued beforehand on a zero timer, which fires when the preview lets
 * events through. A looping preview needs such a timer to stop it, or the click would never
 * return.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

// The two files differ in frame count and points, so the labels tell which is playing: a.ild has 3
// frames of 5, 6 and 7 points, b.ild has 2 frames of 9 and 8.
class PreviewPanelTest : public MainFormFixture {
 protected:
  PreviewPanelTest() {
    IldaBuilder a;
    for (int i = 0; i < 3; ++i) a.FrameOf(0, 5 + i, 1);
    a.End().WriteTo(work / "a.ild");
    IldaBuilder().FrameOf(1, 9, 2).FrameOf(1, 8, 2).End().WriteTo(work / "b.ild");
  }

  QPushButton* Play() { return Find<QPushButton>("CmdPlay"); }
  QPushButton* Stop() { return Find<QPushButton>("CmdStop"); }
  QTimer* Timer() { return Find<QTimer>("Timer1"); }
  QString Frames() { return Find<QLabel>("LblFrames")->text(); }
  // Thumbnails count from 0: a.ild is 0 and b.ild is 1.
  void ClickIcon(int k) {
    QTest::mouseClick(Find<DrawingBox>(QString("PicIcon_%1").arg(k).toUtf8()), Qt::LeftButton);
  }

  // Buttons, timer and playing flag must agree once a preview ends, however it ended.
  void ExpectIdle() {
    EXPECT_TRUE(Play()->isEnabled());
    EXPECT_FALSE(Stop()->isEnabled());
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_FALSE(state.Preview.FilePlaying);
  }

  TempDir work;
};

TEST_F(PreviewPanelTest, PlayRunsTheFileThroughAndReturnsToIdle) {
  StartForm(work.path());
  EXPECT_FALSE(Play()->isEnabled());
  ClickIcon(0);
  ASSERT_TRUE(Play()->isEnabled());
  QTest::mouseClick(Play(), Qt::LeftButton);
  EXPECT_EQ(Frames(), "Frame 3/ 3");
  EXPECT_EQ(Find<QLabel>("LblPoints")->text(), "Points 7");
  ExpectIdle();
}

TEST_F(PreviewPanelTest, StopEndsALoopingPreviewPacedByTheTimer) {
  StartForm(work.path());
  // general.dat was missing: it now exists, and the rate falls back to 10 frames a second.
  EXPECT_TRUE(std::filesystem::exists(appDir / "general.dat"));
  EXPECT_EQ(state.Preview.PreviewRate, 10);
  ClickIcon(0);
  QTest::mouseClick(Find<QCheckBox>("ChkDelay"), Qt::LeftButton);
  QTest::mouseClick(Find<QCheckBox>("ChkLoop"), Qt::LeftButton);
  // Proves the timer ran; otherwise the checks inside it could be skipped unnoticed.
  bool sawPlaying = false;
  QTimer::singleShot(0, [&] {
    sawPlaying = true;
    EXPECT_FALSE(Play()->isEnabled());
    EXPECT_TRUE(Stop()->isEnabled());
    EXPECT_TRUE(Timer()->isActive());
    // 1000 ms / 10 frames a second = 100 ms.
    EXPECT_EQ(Timer()->interval(), 100);
    EXPECT_TRUE(state.Preview.FilePlaying);
    QTest::mouseClick(Stop(), Qt::LeftButton);
  });
  QTest::mouseClick(Play(), Qt::LeftButton);
  EXPECT_TRUE(sawPlaying);
  EXPECT_EQ(Frames(), "Frame 1/ 3");
  ExpectIdle();
}

TEST_F(PreviewPanelTest, AnotherThumbnailSwitchesTheRunningPreview) {
  StartForm(work.path());
  ClickIcon(0);
  QTest::mouseClick(Find<QCheckBox>("ChkLoop"), Qt::LeftButton);
  QString framesAfterSwitch;
  QTimer::singleShot(0, [&] {
    ClickIcon(1);
    EXPECT_FALSE(Play()->isEnabled());
    // Queued from inside the first callback so that the running preview can take up the new file
    // before the label is read.
    QTimer::singleShot(0, [&] {
      framesAfterSwitch = Frames();
      EXPECT_EQ(form->frame1->title(), "Preview: b.ild");
      QTest::mouseClick(Stop(), Qt::LeftButton);
    });
  });
  QTest::mouseClick(Play(), Qt::LeftButton);
  // Only the total is checked, as the frame reached depends on timing.
  EXPECT_TRUE(framesAfterSwitch.endsWith("/ 2")) << framesAfterSwitch.toStdString();
  EXPECT_EQ(state.Browser.SelectedFile, (work / "b.ild").string());
  ExpectIdle();
}

TEST_F(PreviewPanelTest, ShowPreviewPlaysTheShowAndIgnoresAnEmptyShow) {
  StartForm(work.path());
  form->mnuPreview->trigger();
  EXPECT_EQ(Frames(), "");
  EXPECT_FALSE(Timer()->isActive());

  // b.ild's second frame, twice.
  AddShowItem(state.Show,
              {9, 2, 2, 2, 1 + 32 + 9 * 6, 1 + 32 + 9 * 6, 0.5f, (work / "b.ild").string()});
  bool sawPlaying = false;
  // Events run once before the buttons change, then again while the show plays.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(Timer()->isActive());
    QTimer::singleShot(0, [&] {
      sawPlaying = true;
      EXPECT_FALSE(Play()->isEnabled());
      EXPECT_TRUE(Stop()->isEnabled());
      EXPECT_TRUE(Timer()->isActive());
    });
  });
  form->mnuPreview->trigger();
  EXPECT_TRUE(sawPlaying);
  // The count covers the entry's range, not the file: one frame, whose 8 points identify it as
  // b.ild's second.
  EXPECT_EQ(Frames(), "Frame 1/ 1");
  EXPECT_EQ(Find<QLabel>("LblPoints")->text(), "Points 8");
  ExpectIdle();
}

TEST_F(PreviewPanelTest, ClosingTheWindowEndsARunningPreview) {
  StartForm(work.path());
  ClickIcon(0);
  QTest::mouseClick(Find<QCheckBox>("ChkLoop"), Qt::LeftButton);
  // No Stop click here, so closing the window must itself end the loop for the Play click to
  // return.
  QTimer::singleShot(0, [&] { form->close(); });
  QTest::mouseClick(Play(), Qt::LeftButton);
  EXPECT_TRUE(state.WindowClosed);
  EXPECT_FALSE(state.Preview.FilePlaying);
}

}  // namespace
}  // namespace vmb::test
