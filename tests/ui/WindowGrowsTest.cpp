#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "app/WindowPlace.h"
#include "show/ui/ShowBar.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

// The main window over a folder of many ILDA files, resized as a user drags its edges.
class WindowGrowsTest : public MainFormFixture {
 protected:
  void SetUp() override {
    const std::vector<std::uint8_t> file = IldaBuilder().FrameOf(1, 4).End().Bytes();
    for (int i = 0; i < 400; ++i)
      WriteAllBytes(work / ("f" + std::to_string(1000 + i) + ".ild"), file);
    StartForm(work.path());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  void ResizeTo(QSize size) {
    form->resize(size);
    // The layout runs, then the panels make the cells the new room takes.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  template <typename T>
  static int Shown(const std::vector<T*>& cells) {
    int shown = 0;
    for (const T* cell : cells) shown += cell->isVisible() ? 1 : 0;
    return shown;
  }

  // The widget's rectangle in the window's coordinates.
  QRect InWindow(const QWidget* widget) const {
    return QRect(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
  }

  TempDir work;
};

TEST_F(WindowGrowsTest, ShowsAsManyThumbnailsAndSlotsAsFitAndTwelveAndTenAtTheLeast) {
  const QSize least = form->minimumSize();
  EXPECT_EQ(form->size(), least);
  for (const QSize size : {least, QSize(1400, 900), QSize(1900, 1040)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    ResizeTo(size);
    ASSERT_EQ(form->size(), size);
    const BrowserGrid grid = state.Browser.Grid;
    const std::vector<DrawingBox*>& icons = form->frame2->PicIcon;
    const std::vector<DrawingBox*>& boxes = form->frame3->PicFile;
    EXPECT_EQ(Shown(icons), grid.Slots());
    EXPECT_EQ(Shown(boxes), state.Show.TimelineSlots);
    if (size == least) {
      EXPECT_EQ(grid, (BrowserGrid{6, 2}));
      EXPECT_EQ(Shown(boxes), 10);
    } else {
      EXPECT_GT(grid.columns, 6);
      EXPECT_GT(grid.rows, 2);
      EXPECT_GT(Shown(boxes), 10);
    }

    // Every cell lies inside its panel, and the room left beside and below the last ones is
    // less than one more cell would take.
    const QRect bar = InWindow(form->frame2->VScroll1);
    const QRect first = InWindow(icons.front());
    const QRect last = InWindow(icons.back());
    const QRect labels = InWindow(form->frame2->LblProperties.back());
    const int pitchX = InWindow(icons[1]).left() - first.left();
    const int pitchY = InWindow(icons[std::size_t(grid.columns)]).top() - first.top();
    EXPECT_LE(last.right() + 10, bar.left());
    EXPECT_LT(bar.left() - (last.left() + pitchX), pitchX);
    EXPECT_LE(labels.bottom(), InWindow(form->frame2).bottom());
    EXPECT_LT(InWindow(form->frame2).bottom() - (labels.bottom() + 1), pitchY + pitchY / 2);

    const QRect strip = InWindow(form->frame3->HScroll1);
    const QRect lastSlot = InWindow(form->frame3->LblName2.back());
    const int slotPitch = InWindow(boxes[1]).left() - InWindow(boxes[0]).left();
    EXPECT_LE(lastSlot.right(), strip.right());
    EXPECT_LT(strip.right() - lastSlot.right(), slotPitch);
    // The timeline keeps its height; the panels above take what the window gains.
    EXPECT_EQ(form->frame3->height(), form->frame3->sizeHint().height());
  }
}

TEST_F(WindowGrowsTest, AGrownBrowserShowsTheFilesRowByRowAndTheWheelMovesOneRow) {
  ResizeTo(QSize(1500, 900));
  const BrowserGrid grid = state.Browser.Grid;
  ASSERT_GT(grid.columns, 6);
  QScrollBar* bar = form->frame2->VScroll1;
  EXPECT_EQ(bar->maximum(), BrowserScrollMax(399, grid));
  const auto name = [this](int slot) {
    return form->frame2->LblNumber[std::size_t(slot)]->fullText().toStdString();
  };
  EXPECT_EQ(name(grid.columns), "f" + std::to_string(1000 + grid.columns) + ".ild");

  QWidget* icon = form->frame2->PicIcon[0];
  const QPoint at = icon->rect().center();
  QWheelEvent down(at, icon->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(icon, &down);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(name(0), "f" + std::to_string(1000 + grid.columns) + ".ild");

  // Back to the least size, the file at the top left stays on view.
  ResizeTo(form->minimumSize());
  EXPECT_EQ(state.Browser.Grid, (BrowserGrid{6, 2}));
  EXPECT_EQ(bar->value(), grid.columns / 6);
  EXPECT_EQ(name(0), "f" + std::to_string(1000 + 6 * (grid.columns / 6)) + ".ild");
}

TEST_F(WindowGrowsTest, AClickOnTheShowBarMovesThePageToTheEntryThere) {
  const std::string file = (work / "f1000.ild").string();
  for (int i = 1; i <= 40; ++i)
    AddShowItem(state.Show, {9, 1, 1, 1, 1, 1, i == 31 ? 30.0f : 1.0f, file});
  form->RedrawTimeline();
  auto* showBar = form->findChild<ShowBar*>("ShowBar");
  ASSERT_NE(showBar, nullptr);
  EXPECT_EQ(showBar->overview().durations.size(), 40u);
  EXPECT_EQ(showBar->overview().firstOnView, 1);
  EXPECT_EQ(showBar->overview().lastOnView, 10);

  // Entry 31 plays as long as the other 39 together: it takes almost half of the bar.
  const BarSpan span = OverviewSpan(showBar->overview(), 31, showBar->width());
  EXPECT_GT(span.right - span.left, showBar->width() * 4 / 10);
  QTest::mouseClick(showBar, Qt::LeftButton, Qt::NoModifier,
                    QPoint((span.left + span.right) / 2, showBar->height() / 2));
  EXPECT_EQ(form->frame3->HScroll1->value(), 6);  // entries 31 to 40 in the slots
  EXPECT_EQ(form->frame3->LblFileNumber[0]->text(), "31");
  EXPECT_EQ(showBar->overview().firstOnView, 31);
  EXPECT_EQ(showBar->overview().lastOnView, 40);

  // A click on the first block goes back to the first page.
  QTest::mouseClick(showBar, Qt::LeftButton, Qt::NoModifier, QPoint(1, showBar->height() / 2));
  EXPECT_EQ(form->frame3->HScroll1->value(), 0);
  EXPECT_EQ(form->frame3->LblFileNumber[0]->text(), "1");
}

TEST_F(WindowGrowsTest, TheWindowOpensWhereItLastClosed) {
  form->setGeometry(120, 90, 1300, 800);
  QApplication::processEvents();
  form->close();
  const std::optional<WindowPlace> kept = LoadWindowPlace(state.AppDir);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->normal, (ScreenRect{120, 90, 1300, 800}));
  EXPECT_FALSE(kept->maximised);
  form.reset();

  // Held to the screens there are: the test platform's may be smaller than the window.
  std::vector<ScreenRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect free = screen->availableGeometry();
    screens.push_back({free.x(), free.y(), free.width(), free.height()});
  }
  AppState again;
  again.AppDir = state.AppDir;
  MainForm reopened(again, port);
  reopened.Start();
  const std::optional<ScreenRect> place =
      PlaceOnScreens(kept->normal, screens, reopened.minimumWidth(), reopened.minimumHeight());
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(reopened.geometry(), QRect(place->x, place->y, place->width, place->height));
}

}  // namespace
}  // namespace vmb::test
