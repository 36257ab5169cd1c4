/*
 * Drives the main window the way a user would and checks its captions and menus, the state after
 * start-up, start-up with bad data files, and what closing leaves on the port. A test that needs
 * particular files writes them before it calls StartForm. Opening a modal window blocks the
 * caller, so the tests queue a zero-delay timer first; its callback runs inside the modal event
 * loop, reads the window and closes it. Results come back through captured locals, the fixture's
 * state and the recording port's list of writes.
 */
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/ui/About.h"
#include "support/DacFile.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

using MainFormTest = MainFormFixture;

TEST_F(MainFormTest, HasItsCaptionPanelsAndMenusInOrder) {
  MainForm& window = StartForm();
  EXPECT_EQ(window.windowTitle(), "Vortimundelbrasque");
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(window.frame1->title(), "Preview");
  EXPECT_EQ(window.frame2->title(), "Directory browser");
  EXPECT_EQ(window.frame3->title(), "Show TimeLine");

  QStringList menus;
  // The captions without the ampersands that mark their access keys.
  for (QAction* a : window.menuBar()->actions()) menus << QString(a->text()).remove('&');
  EXPECT_EQ(menus, (QStringList{"File", "Edit", "Show", "System", "About"}));
  // The whole list is compared, so a missing, added or moved item fails the test.
  auto items = [](QMenu* m) {
    QStringList texts;
    for (QAction* a : m->actions()) texts << QString(a->text()).remove('&');
    return texts;
  };
  EXPECT_EQ(items(window.mnuFile), (QStringList{"New", "Open", "Open Recent", "Save", "Save As",
                                                "Edit list", "Music track..."}));
  // An action with no text, as a separator has, comes out as an empty string, so the grouping of
  // the items is checked too.
  EXPECT_EQ(items(window.mnuEdit), (QStringList{"Undo", "Redo", "", "Copy", "Paste", "Delete", "",
                                                "Move earlier", "Move later", "Select all"}));
  EXPECT_EQ(items(window.mnuShow), (QStringList{"Preview", "Output", "Export ILDA"}));
  EXPECT_EQ(items(window.mnuSystem), (QStringList{"DAC", "Color remap", "Options"}));
  // With no submenu, the entry is an action that can be triggered directly.
  EXPECT_EQ(window.mnuAbout->menu(), nullptr);
}

TEST_F(MainFormTest, StartsWithThePreviewIdleAndTheItemDialogValuesSet) {
  StartForm();
  EXPECT_FALSE(Find<QPushButton>("CmdPlay")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("CmdStop")->isEnabled());
  EXPECT_FALSE(Find<QTimer>("Timer1")->isActive());
  EXPECT_EQ(Find<QLabel>("LblFrames")->text(), "");
  EXPECT_EQ(Find<QLabel>("LblPoints")->text(), "");
  EXPECT_EQ(Find<QPushButton>("CmdRemove")->toolTip(), "Remove last file");
  EXPECT_EQ(state.Show.ItemSpeed, 9);
  EXPECT_EQ(state.Show.ItemRepeat, 1);
  EXPECT_FALSE(state.Show.EditMode);
  EXPECT_TRUE(state.PortReady);  // the recording port stands for a real one
  for (int k = 0; k < 12; ++k)
    EXPECT_NE(form->findChild<QWidget*>(QString("PicIcon_%1").arg(k)), nullptr);
  for (int k = 0; k < 10; ++k)
    EXPECT_NE(form->findChild<QWidget*>(QString("PicFile_%1").arg(k)), nullptr);
}

TEST_F(MainFormTest, ClosingParksTheControlLinesAndReleasesThePort) {
  MainForm& window = StartForm();
  // Set only after start-up, so closing has to work from the current address: 888 + 2 = 890.
  state.Dac.BaseAddress = 888;
  ASSERT_NE(recording, nullptr);
  window.close();
  // back() on an empty list is undefined, so the test stops here if nothing was written.
  ASSERT_FALSE(recording->writes.empty());
  EXPECT_EQ(recording->writes.back().address, 890);
  EXPECT_EQ(recording->writes.back().value, 8);
  EXPECT_TRUE(state.WindowClosed);
  // Port access has ended: later writes go nowhere.
  EXPECT_FALSE(port.SetPortVal(888, 1, 1));
}

TEST_F(MainFormTest, AboutOpensTheAboutBox) {
  MainForm& window = StartForm();
  QString product;
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<About*>(QApplication::activeModalWidget());
    // A failed assertion here leaves only the callback; `product` then stays empty and the last
    // check of the test fails as well.
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About");
    product = about->findChild<QLabel*>("LblProduct")->text();
    QTest::mouseClick(about->findChild<QPushButton*>("CmdOK"), Qt::LeftButton);
  });
  // Returns only after the click on CmdOK has closed the box, so `product` is filled in by the
  // next line.
  window.mnuAbout->trigger();
  EXPECT_EQ(product, "Vortimundelbrasque");
}

TEST_F(MainFormTest, ABadPaletteIsReportedOnceAndStartUpGoesOn) {
  auto bytes = ReadAllBytes(appDir / "pangolin.dat");
  // Each row takes 29 bytes: 29 * 3 = 87 skips three rows, and 87 + 8 = 95 is the ninth byte of
  // the fourth.
  bytes[29 * 3 + 8] = '9';  // row 4's red becomes 9xx, above 255
  WriteAllBytes(appDir / "pangolin.dat", bytes);
  int boxes = 0;
  QString text;
  // The timer fires once, so it answers a single box.
  QTimer::singleShot(0, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      ++boxes;
      text = box->findChild<QLabel*>("qt_msgbox_label")->text();
      box->close();
    }
  });
  StartForm();
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(text.contains("row 4")) << text.toStdString();
  // The palette counts from 0, so index 3 is the row the message calls row 4.
  EXPECT_EQ(state.Colors.PreviewPalette[3], 0u);
  // The same value as after an ordinary start, which shows that start-up ran on past the bad
  // palette.
  EXPECT_EQ(state.Show.ItemSpeed, 9);
}

// A stored speed factor that output cannot pace by is told at start-up, which goes on.
TEST_F(MainFormTest, ASpeedFactorOutputRefusesIsToldAtStartUp) {
  // Has to be in place before StartForm, because the factor is checked during start-up.
  WriteAllBytes(appDir / "dac.dat", DacFileBytes({888, Dac0832, 1e30f, 0, 0, 0, 0}));
  QStringList texts;
  QTimer::singleShot(0, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      texts.append(box->findChild<QLabel*>("qt_msgbox_label")->text());
      box->close();
    }
  });
  StartForm();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].startsWith("The speed factor in dac.dat, 1e+30, would make every point"))
      << texts[0].toStdString();
  // The refused factor is reported but kept as it was stored, not replaced by another value.
  EXPECT_EQ(state.Dac.SpeedFactor, 1e30f);
  EXPECT_FALSE(recording->writes.empty());  // the park
}

TEST_F(MainFormTest, ClosingDuringALoopingPreviewEndsItParksAndDrawsNothingMore) {
  TempDir shows;
  IldaBuilder file;
  // Every frame has a different number of points, 50 up to 89, so a frame drawn after the close
  // can show up as a changed image.
  for (int i = 0; i < 40; ++i) file.FrameOf(0, 50 + i, std::uint8_t(i % 60));
  file.End().WriteTo(shows / "loop.ild");
  MainForm& window = StartForm(shows.path());
  state.Dac.BaseAddress = 888;
  QTest::mouseClick(Find<QWidget>("PicIcon_0"), Qt::LeftButton);
  // Looping keeps the preview from ending by itself before the close arrives.
  Find<QCheckBox>("ChkLoop")->setChecked(true);

  // Stays null unless the callback runs, which the assertion after the click relies on.
  QImage atClose;
  QTimer::singleShot(0, [&] {
    window.close();
    atClose = window.frame1->picPreview->image();
  });
  // Play runs the preview inside its click; the close arrives at its first event pump.
  QTest::mouseClick(Find<QPushButton>("CmdPlay"), Qt::LeftButton);

  ASSERT_FALSE(atClose.isNull()) << "the window was not closed while the preview ran";
  EXPECT_FALSE(state.Preview.FilePlaying);
  EXPECT_EQ(window.frame1->picPreview->image(), atClose);
  ASSERT_NE(recording, nullptr);
  // The park is the last write, so no point of the preview was output after it.
  EXPECT_EQ(recording->writes.back(), (RecordingPort::Write{890, 8}));
  EXPECT_FALSE(port.SetPortVal(888, 1, 1));
}

}  // namespace
}  // namespace vmb::test
