/*
 * Tests the dialog that sets the preview frame rate, from stored byte to running preview. Each
 * test writes general.dat before the form starts, since the rate in the state is checked right
 * after StartForm. It then drives the slider inside the modal dialog and compares state and file
 * once the dialog has closed.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "app/ui/Options.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

class OptionsTest : public MainFormFixture {
 protected:
  // Opens System, Options and runs `act` on the dialog while it is open.
  void WithOptions(const std::function<void(Options&)>& act) {
    // Stays false if the active modal widget is no Options dialog, because the ASSERT leaves only
    // the lambda, not the test.
    bool opened = false;
    // Queued before the trigger, which returns only once the dialog closes. So `act` must end by
    // closing it, or the test hangs.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<Options*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      opened = true;
      act(*dialog);
    });
    form->mnuOptions->trigger();
    EXPECT_TRUE(opened);
  }
};

TEST_F(OptionsTest, OkKeepsTheSlidersRateInGeneralDat) {
  // The first byte is the rate; the second must survive the save unchanged.
  WriteAllBytes(appDir / "general.dat", {16, 0xAA});
  StartForm();
  EXPECT_EQ(state.Preview.PreviewRate, 16);
  WithOptions([](Options& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Options");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), "Preview fps");
    EXPECT_EQ(dialog.Slider1->value(), 16);
    EXPECT_EQ(dialog.LblFPS->text(), "16");
    QTest::keyClick(dialog.Slider1, Qt::Key_Left);  // an arrow key moves by five
    EXPECT_EQ(dialog.Slider1->value(), 11);
    EXPECT_EQ(dialog.LblFPS->text(), "11");
    QTest::keyClick(dialog.Slider1, Qt::Key_PageUp);
    EXPECT_EQ(dialog.Slider1->value(), 16);
    dialog.Slider1->setSliderPosition(13);  // dragging reaches every value
    EXPECT_EQ(dialog.LblFPS->text(), "13");
    // From 13 the first key gives 18; the second would give 23 and is held at 20.
    QTest::keyClick(dialog.Slider1, Qt::Key_Right);
    QTest::keyClick(dialog.Slider1, Qt::Key_Right);
    EXPECT_EQ(dialog.Slider1->value(), 20);  // the range ends at 20
    QTest::mouseClick(dialog.CmdOK, Qt::LeftButton);
  });
  EXPECT_EQ(state.Preview.PreviewRate, 20);
  EXPECT_EQ(ReadAllBytes(appDir / "general.dat"), (std::vector<std::uint8_t>{20, 0xAA}));

  // The next preview runs at the new rate.
  IldaBuilder().FrameOf(0, 3).End().WriteTo(appDir / "a.ild");
  form->frame2->ShowListedDirectory(state, ListIldaFiles(appDir.path().string()));
  QTest::mouseClick(Find<DrawingBox>("PicIcon_0"), Qt::LeftButton);
  int interval = 0;
  // Queued ahead of the clicks, so the interval is read while they are handled; 0 would mean the
  // timer never fired.
  QTimer::singleShot(0, [&] { interval = Find<QTimer>("Timer1")->interval(); });
  QTest::mouseClick(Find<QCheckBox>("ChkDelay"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>("CmdPlay"), Qt::LeftButton);
  // 1000 ms / 20 fps = 50 ms.
  EXPECT_EQ(interval, 50);
}

TEST_F(OptionsTest, CancelChangesNothing) {
  WriteAllBytes(appDir / "general.dat", {6});
  StartForm();
  WithOptions([](Options& dialog) {
    QTest::keyClick(dialog.Slider1, Qt::Key_Right);
    // 6 + 5 = 11 shows in the label, yet state and file keep 6.
    EXPECT_EQ(dialog.LblFPS->text(), "11");
    QTest::mouseClick(dialog.CmdCancel, Qt::LeftButton);
  });
  EXPECT_EQ(state.Preview.PreviewRate, 6);
  EXPECT_EQ(ReadAllBytes(appDir / "general.dat"), (std::vector<std::uint8_t>{6}));
}

TEST_F(OptionsTest, ARateTheSliderCannotShowOpensAtTen) {
  WriteAllBytes(appDir / "general.dat", {42});
  StartForm();
  // The 42 is already replaced at start, before the dialog opens.
  EXPECT_EQ(state.Preview.PreviewRate, 10);
  WithOptions([](Options& dialog) {
    EXPECT_EQ(dialog.Slider1->value(), 10);
    EXPECT_EQ(dialog.LblFPS->text(), "10");
    QTest::mouseClick(dialog.CmdOK, Qt::LeftButton);
  });
  EXPECT_EQ(ReadAllBytes(appDir / "general.dat"), (std::vector<std::uint8_t>{10}));
}

}  // namespace
}  // namespace vmb::test
