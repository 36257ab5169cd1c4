/*
 * Checks the conversion of true-colour and otherwise refused ILDA files to indexed colours, from
 * the thumbnail's context menu to the new file in the listing. A test writes its files, calls
 * Start, right-clicks a slot, queues the answer to the save dialog and then triggers the action.
 * The answer has to be queued first, since the action returns only after its dialogs have closed.
 * Results that timers collect are held through shared pointers, which the test reads once the
 * action is over.
 */
#include "app/ui/ConvertMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "ilda/IldaConvert.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;

// A point with its own colour bytes, for frames of the true-colour formats 4 (3D) and 5 (2D).
TestPoint Orange(std::int16_t x, std::int16_t y) {
  TestPoint p{x, y, 0, 0, 0};
  p.red = 250;
  p.green = 120;
  p.blue = 10;
  return p;
}

// What the save dialog offered, and what the test answered.
struct Offered {
  QString directory;
  QStringList names;
  QString title;
};

// Answers the next save dialog by typing `name` (Cancel when empty) and records what it offered.
std::shared_ptr<std::optional<Offered>> AnswerSave(const QString& name) {
  // Shared with the timer's lambda, which runs after this function has returned. The optional
  // stays empty if no file dialog was open at that moment, so a test can tell that case from an
  // empty offer.
  auto seen = std::make_shared<std::optional<Offered>>();
  QTimer::singleShot(0, [seen, name] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    *seen =
        Offered{dialog->directory().absolutePath(), dialog->selectedFiles(), dialog->windowTitle()};
    if (name.isEmpty()) return dialog->reject();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
    // QFileDialog::accept is protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    // A dialog that did not take the name is still open here; rejecting it lets the action return
    // instead of waiting for a user.
    if (dialog->isVisible()) dialog->reject();
  });
  return seen;
}

class ConvertMenuTest : public MainFormFixture {
 protected:
  void Start() {
    StartForm(work.path());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  DrawingBox* Box(int slot) {
    return Find<DrawingBox>(("PicIcon_" + std::to_string(slot)).c_str());
  }
  QString Label(const std::string& name) { return Find<QLabel>(name.c_str())->text(); }
  QMenu* Popup() { return Find<QMenu>("ConvertPopup"); }
  // A right-click on the thumbnail; whether the conversion was offered.
  bool RightClick(int slot) {
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10),
                            Box(slot)->mapToGlobal(QPoint(10, 10)));
    // sendEvent delivers at once, so the popup's visibility can be read on the next line. The
    // popup is hidden again so that each right-click starts with it closed.
    QApplication::sendEvent(Box(slot), &click);
    const bool shown = Popup()->isVisible();
    Popup()->hide();
    return shown;
  }
  // Works on the slot of the last RightClick, even though the popup is hidden by then; the cancel
  // test chooses twice after a single right-click.
  void Choose() { Find<QAction>("mnuConvertIndexed")->trigger(); }

  TempDir work;
};

TEST_F(ConvertMenuTest, OfferedForTrueColourAndColourTablesOnly) {
  // The names begin with a to d so that the sorted listing puts them in slots 0 to 3.
  IldaBuilder().Frame(5, {Orange(0, 0), Orange(9, 9)}).WriteTo(work / "a-true2d.ild");
  IldaBuilder().Frame(4, {Orange(0, 0)}).End().WriteTo(work / "b-true3d.ild");
  IldaBuilder()
      .FrameOf(0, 3)
      .ColourTable({{1, 2, 3}})
      .FrameOf(0, 3)
      .End()
      .WriteTo(work / "c-table.ild");
  IldaBuilder().FrameOf(0, 3).End().WriteTo(work / "d-plain.ild");
  Start();
  // The program cannot play this format, yet the conversion is offered for it below.
  EXPECT_EQ(Label("LblProperties_0"), "Unknown format: 5");
  EXPECT_EQ(Popup()->actions().value(0)->text(), kConvertCaption);
  EXPECT_TRUE(RightClick(0));
  EXPECT_TRUE(RightClick(1));
  EXPECT_TRUE(RightClick(2));
  EXPECT_FALSE(RightClick(3));
  EXPECT_FALSE(RightClick(4));  // no file

  // Shift+F10 on the thumbnail with the focus.
  QApplication::setActiveWindow(form.get());
  Box(1)->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Box(1)->hasFocus(); }, 2000));
  QTest::keyClick(Box(1), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(Popup()->isVisible());
  Popup()->hide();
}

// A real file refused only for its header's reserved bytes: the click's message points to the
// conversion, which is offered and writes a file with clean headers that the program plays.
TEST_F(ConvertMenuTest, AFileRefusedForItsReservedBytesIsOfferedAndPlaysConverted) {
  // Works on a copy, so the converted file lands in the temporary folder and not beside the test
  // data.
  fs::copy_file(fs::path(VMB_REAL_DATA_DIR) / "trih3lix/tests/data/ILDATEST.ILD",
                work / "ILDATEST.ILD");
  Start();
  auto told = std::make_shared<QString>();
  QTimer::singleShot(0, [told] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      *told = box->text();
      box->accept();
    }
  });
  QTest::mouseClick(Box(0), Qt::LeftButton);
  EXPECT_EQ(told->toStdString(),
            "File open error. Bad Format Code: 139 32 0 0\nA right-click on its thumbnail converts "
            "it: \"Convert to indexed colours...\".");

  ASSERT_TRUE(RightClick(0));
  AnswerSave("clean.ild");
  Choose();
  const std::vector<std::uint8_t> clean = ReadAllBytes(work / "clean.ild");
  ASSERT_GE(clean.size(), 32u);
  // In an ILDA header bytes 4 to 6 are reserved and byte 7 is the format code. The source had 139
  // 32 0 there; four zeros mean cleared reserved bytes and format 0, 3D with indexed colours.
  EXPECT_EQ(std::vector<std::uint8_t>(clean.begin() + 4, clean.begin() + 8),
            (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Label("LblNumber_0"), "clean.ild");
  EXPECT_EQ(Label("LblProperties_0"), "Frames:  1  Format 3D");
}

TEST_F(ConvertMenuTest, SavesBesideTheFileAndShowsTheNewFile) {
  const std::string source = IldaBuilder()
                                 .Frame(5, {Orange(0, 0), Orange(30000, 30000)})
                                 .Frame(5, {Orange(5, 5)})
                                 .WriteTo(work / "show.ild");
  Start();
  ASSERT_TRUE(RightClick(0));
  const auto offered = AnswerSave("show-indexed.ild");
  Choose();
  ASSERT_TRUE(offered->has_value());
  // The temporary path may run through a symbolic link, so it is resolved before the comparison.
  EXPECT_EQ((*offered)->directory.toStdString(), fs::canonical(work.path()).string());
  ASSERT_EQ((*offered)->names.size(), 1);
  EXPECT_EQ(fs::path((*offered)->names[0].toStdString()).filename(), "show-indexed.ild");

  ASSERT_TRUE(fs::exists(work / "show-indexed.ild"));
  // The expected bytes come from calling the converter directly with the same colours. The .bin
  // ending keeps this file out of the slots checked below.
  ASSERT_TRUE(ConvertToIndexed(source, (work / "expected.bin").string(), state.Colors));
  EXPECT_EQ(ReadAllBytes(work / "show-indexed.ild"), ReadAllBytes(work / "expected.bin"));
  // Listed at once, with its frames, as a file the program plays.
  EXPECT_EQ(Label("LblNumber_0"), "show-indexed.ild");
  EXPECT_EQ(Label("LblProperties_0"), "Frames:  2 Format 2D");
  EXPECT_EQ(Label("LblNumber_1"), "show.ild");
}

TEST_F(ConvertMenuTest, CancelWritesNothingAndARefusalIsTold) {
  // Format 5 takes 8 bytes a point: 32 of header + 2 * 8 = 48, less 3 leaves the 45 bytes that the
  // message names.
  auto cut = IldaBuilder().Frame(5, {Orange(0, 0), Orange(9, 9)}).Bytes();
  cut.resize(cut.size() - 3);
  WriteAllBytes(work / "cut.ild", cut);
  Start();
  ASSERT_TRUE(RightClick(0));
  AnswerSave("");
  Choose();
  // The one entry is cut.ild itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1);

  AnswerSave("cut-indexed.ild");
  // The refusal comes after the conversion, however long a loaded machine takes for it.
  auto told = std::make_shared<QString>();
  // A repeating timer, as a single shot could fire before the message box exists. The save dialog
  // is no QMessageBox, so the cast passes over it.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [told] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      *told = box->text();
      box->accept();
    }
  });
  closer.start(10);
  Choose();
  closer.stop();
  EXPECT_NE(told->indexOf("The file ends at byte 45"), -1) << told->toStdString();
  EXPECT_FALSE(fs::exists(work / "cut-indexed.ild"));
}

TEST_F(ConvertMenuTest, ALargeFileShowsProgressAndTheNewFilesPage) {
  // About 6 MB of 30,000-point frames.
  std::vector<TestPoint> points(30000, Orange(100, 200));
  IldaBuilder big;
  // Format 4 takes 10 bytes a point, so a frame has 32 + 300,000 bytes and twenty have 6,000,640.
  for (int f = 0; f < 20; ++f) big.Frame(4, points);
  big.End().WriteTo(work / "a.ild");
  for (int i = 0; i < 12; ++i)
    IldaBuilder().FrameOf(0, 2).End().WriteTo(work / ("m" + std::to_string(i) + ".ild"));
  Start();
  ASSERT_TRUE(RightClick(0));
  AnswerSave("zz.ild");
  auto shown = std::make_shared<int>(0);
  QTimer watch;
  // This can fire during Choose only if the conversion lets events run. The highest value is kept,
  // because the progress dialog is gone by the time Choose returns.
  QObject::connect(&watch, &QTimer::timeout, [this, shown] {
    if (auto* bar = form->findChild<QProgressDialog*>("ConvertProgress"); bar && bar->isVisible())
      *shown = std::max(*shown, bar->value());
  });
  watch.start(1);
  Choose();
  watch.stop();
  EXPECT_GT(*shown, 0);
  ASSERT_TRUE(fs::exists(work / "zz.ild"));
  // zz.ild is the fourteenth file: the page of rows 2 and 3 shows it in slot 1.
  EXPECT_EQ(Find<QScrollBar>("VScroll1")->value(), 2);
  // Index 13 is 2 * 6 + 1, hence row 2, slot 1.
  EXPECT_EQ(Label("LblNumber_1"), "zz.ild");
  EXPECT_EQ(Label("LblProperties_1"), "Frames:  20  Format 3D");
  EXPECT_EQ(form->findChild<QProgressDialog*>("ConvertProgress"), nullptr);
}

}  // namespace
}  // namespace vmb::test
