/*
 * Shows one page of the listed directory as a grid of thumbnails with two labels each, and keeps
 * the scroll bar, the browser state and the widgets in step. Slot k is the same index in the three
 * widget vectors, in the signals and in the calls that ShowBrowserPage makes back through
 * BrowserView. A new directory starts at its first page, while a reread or a new grid size goes to
 * the row that the browser code returns. Each listing also renews the watch on the directory,
 * whose changes lead back to the reread.
 */
#include "app/ui/BrowserPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/ui/NewPath.h"
#include "base/ui/GridFocus.h"
#include "base/ui/QtServices.h"
#include "base/ui/Translations.h"
#include "ilda/FrameDrawing.h"

namespace vmb {
namespace {

constexpr int kColumnGap = 8;

}  // namespace

BrowserPanel::BrowserPanel(QWidget* parent) : QGroupBox(tr("Directory browser"), parent) {
  setObjectName("Frame2");
  LblDirectory = new ElidedLabel(this);
  LblDirectory->setObjectName("LblDirectory");
  LblDirectory->setMinimumWidth(480);
  Command1 = new QPushButton(tr("Change Dir"), this);
  Command1->setObjectName("Command1");

  room_ = new CellRoom(this);
  room_->grid()->setHorizontalSpacing(kColumnGap);
  // The default grid must be laid out before KeepLeastSize, because Pitch later reads the room's
  // least size as that of kBrowserColumns by kBrowserRows cells.
  MakeSlots({});
  room_->KeepLeastSize();
  room_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(room_, &CellRoom::resized, this, &BrowserPanel::roomChanged);

  VScroll1 = new QScrollBar(Qt::Vertical, this);
  VScroll1->setObjectName("VScroll1");
  VScroll1->setRange(0, 0);
  VScroll1->setSingleStep(1);
  VScroll1->setPageStep(1);
  // The page follows the thumb only once it is released.
  VScroll1->setTracking(false);

  auto* top = new QHBoxLayout;
  top->addWidget(LblDirectory, 1);
  top->addWidget(Command1);
  auto* body = new QHBoxLayout;
  body->addWidget(room_, 1);
  body->addWidget(VScroll1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(body);

  watch_ = new PathWatch(
      [this] {
        // No state is known until the first listing has set listed_.
        if (listed_ != nullptr) RereadDirectory(*listed_);
      },
      this);
}

// Makes the widgets of slot k and appends them, so k must equal the vectors' present size. The
// handlers hold k by value; it stays right because MakeSlots drops slots from the back.
void BrowserPanel::MakeSlot(int k) {
  const QString index = QString::number(k);
  auto* icon = new DrawingBox(kThumbnailRange, kThumbnailPixels, room_);
  icon->setObjectName("PicIcon_" + index);
  icon->Clear(ButtonFaceColour());
  icon->TakeKeyboardFocus();
  connect(icon, &DrawingBox::clicked, this, [this, k] { emit thumbnailClicked(k); });
  connect(icon, &DrawingBox::doubleClicked, this, [this, k] { emit thumbnailDoubleClicked(k); });
  // A right-click and the context-menu key; Shift+F10 is the keyboard's other way to a menu.
  icon->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(icon, &QWidget::customContextMenuRequested, this, [this, icon, k](const QPoint& at) {
    emit thumbnailMenuRequested(k, icon->mapToGlobal(at));
  });
  auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), icon);
  // The shortcut acts for the thumbnail that has the focus. With a wider context the same key on
  // every thumbnail would be ambiguous, and Qt would then activate none of them.
  shiftF10->setContext(Qt::WidgetShortcut);
  connect(shiftF10, &QShortcut::activated, this, [this, icon, k] {
    // A key press has no pointer position, so the menu opens at the thumbnail's centre.
    emit thumbnailMenuRequested(k, icon->mapToGlobal(icon->rect().center()));
  });
  auto* number = new ElidedLabel(room_);
  number->setObjectName("LblNumber_" + index);
  number->setFixedWidth(kThumbnailPixels + 10);
  auto* properties = new QLabel(room_);
  properties->setObjectName("LblProperties_" + index);
  // Room for two lines of text. The fixed size keeps a long text from stretching its row and
  // upsetting the pitch.
  properties->setFixedSize(kThumbnailPixels + 10, 2 * fontMetrics().height() + 2);
  properties->setWordWrap(true);
  properties->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  PicIcon.push_back(icon);
  LblNumber.push_back(number);
  LblProperties.push_back(properties);
}

// Drops surplus slots from the back, takes the remaining ones out of the layout, makes those that
// lack and then places them all anew. The replacing is needed because a new column count moves
// slots: slot 6 starts the second row of six columns but ends the first row of seven.
void BrowserPanel::MakeSlots(const BrowserGrid& grid) {
  QGridLayout* cells = room_->grid();
  while (int(PicIcon.size()) > grid.Slots()) {
    delete PicIcon.back();
    delete LblNumber.back();
    delete LblProperties.back();
    PicIcon.pop_back();
    LblNumber.pop_back();
    LblProperties.pop_back();
  }
  for (std::size_t k = 0; k < PicIcon.size(); ++k)
    for (QWidget* cell : {static_cast<QWidget*>(PicIcon[k]), static_cast<QWidget*>(LblNumber[k]),
                          static_cast<QWidget*>(LblProperties[k])})
      cells->removeWidget(cell);
  while (int(PicIcon.size()) < grid.Slots()) MakeSlot(int(PicIcon.size()));
  // Rows and columns of an earlier, larger grid stay empty, and empty ones take no room.
  for (int k = 0; k < grid.Slots(); ++k) {
    // Each row of thumbnails takes three layout rows: picture, number, properties. With six
    // columns, slot 8 lies in layout row 3, column 2.
    const int row = (k / grid.columns) * 3;
    const int column = k % grid.columns;
    cells->addWidget(PicIcon[std::size_t(k)], row, column, Qt::AlignLeft);
    cells->addWidget(LblNumber[std::size_t(k)], row + 1, column);
    cells->addWidget(LblProperties[std::size_t(k)], row + 2, column);
  }
  grid_ = grid;
}

CellPitch BrowserPanel::Pitch() const {
  // A row of n cells has n - 1 gaps, so adding one gap makes the width n times cell plus gap. Six
  // cells of 110 with gaps of 8 are 700 wide: 708 / 6 - 8 gives 110 again.
  const QSize least = room_->minimumSizeHint();
  const int rowGap = room_->grid()->verticalSpacing();
  return {(least.width() + kColumnGap) / kBrowserColumns - kColumnGap,
          (least.height() + rowGap) / kBrowserRows - rowGap, kColumnGap, rowGap};
}

void BrowserPanel::FitGrid(AppState& state) {
  const BrowserGrid grid = BrowserGridThatFits(room_->width(), room_->height(), Pitch());
  // Both grids are compared, since the state can hold another grid than the widgets do. When
  // neither changes, a resize costs no redraw.
  if (grid == grid_ && grid == state.Browser.Grid) return;
  // The slots must exist before ShowPage, which draws into them by index.
  MakeSlots(grid);
  const int row = SetBrowserGrid(state.Browser, grid);
  {
    // The page is drawn once, below, not again for the change of the bar.
    const QSignalBlocker blocker(VScroll1);
    VScroll1->setRange(0, state.Browser.ScrollMax);
    VScroll1->setValue(row);
  }
  ShowPage(state, row);
}

Rgb BrowserPanel::WindowTextColour() const {
  return ToRgb(palette().color(QPalette::WindowText));
}
Rgb BrowserPanel::ButtonFaceColour() const {
  return ToRgb(palette().color(QPalette::Button));
}

void BrowserPanel::SetNumberText(int slot, const std::string& text) {
  LblNumber[std::size_t(slot)]->SetFullText(FromBytes(text));
}
void BrowserPanel::SetPropertiesText(int slot, const std::string& text) {
  LblProperties[std::size_t(slot)]->setText(CoreText(FromBytes(text)));
}

void BrowserPanel::RunStartupPass(AppState& state, const FileList& files) {
  // One listing of the folder and nothing else: the directory dialog is made when first opened.
  ShowListedDirectory(state, files);
  // Cleared last, so the flag is still set while the first page is listed and drawn.
  state.Browser.StartupPass = false;
}

// The dialog is made once and its callback keeps a reference to the state of that first call, so
// the state must outlive the dialog.
void BrowserPanel::OpenNewPath(AppState& state) {
  // The dialog starts in the browsed folder; opened again, it is where it was left, read anew.
  if (newPath_ == nullptr)
    newPath_ =
        new NewPath([this, &state](const FileList& files) { ShowListedDirectory(state, files); },
                    state.Browser.Directory, this);
  else
    newPath_->Reread();
  newPath_->exec();
}

void BrowserPanel::ShowListedDirectory(AppState& state, const FileList& files) {
  LblDirectory->SetFullText(FromBytes(files.directory));
  ListDirectory(state.Browser, files);
  // Narrowing the range may move the bar, which draws its page; page 0 follows anyway.
  VScroll1->setRange(0, state.Browser.ScrollMax);
  ShowBrowserPage(state, 0, *this);
  VScroll1->setValue(0);
  // Set here as well, because the bar sends no change signal when it already stands at 0.
  state.Browser.ScrollValue = 0;
  WatchListedDirectory(state);
}

void BrowserPanel::keyPressEvent(QKeyEvent* event) {
  const std::vector<QWidget*> cells(PicIcon.begin(), PicIcon.end());
  // A key that moves no focus goes on to the group box for its usual handling.
  if (!MoveFocusByArrow({grid_.columns, Qt::Vertical, grid_.columns}, cells, *VScroll1,
                        event->key()))
    QGroupBox::keyPressEvent(event);
}

void BrowserPanel::ShowPage(AppState& state, int row) {
  state.Browser.ScrollValue = row;
  ShowBrowserPage(state, row, *this);
}

void BrowserPanel::RereadDirectory(AppState& state) {
  // Reads the same directory again; the row returned is the one to show in the new list. The bar's
  // range is set before its value, which would otherwise be held to the old range.
  const int row = RelistDirectory(state.Browser, ListIldaFiles(state.Browser.Directory));
  {
    // The page is drawn once, below, not again for each change of the bar.
    const QSignalBlocker blocker(VScroll1);
    VScroll1->setRange(0, state.Browser.ScrollMax);
    VScroll1->setValue(row);
  }
  ShowPage(state, row);
  // A directory removed and made again is no longer watched by the system.
  WatchListedDirectory(state);
}

void BrowserPanel::WatchListedDirectory(AppState& state) {
  // The watch's callback uses this pointer later, so the state must live as long as the panel can
  // get change notices.
  listed_ = &state;
  watch_->Watch({FromBytes(state.Browser.Directory)});
}

}  // namespace vmb
