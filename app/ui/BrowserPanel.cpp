#include "app/ui/BrowserPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/ui/NewPath.h"
#include "base/ui/GridFocus.h"
#include "base/ui/QtServices.h"
#include "base/ui/Translations.h"
#include "ilda/FrameDrawing.h"

namespace vmb {

BrowserPanel::BrowserPanel(QWidget* parent) : QGroupBox(tr("Directory browser"), parent) {
  setObjectName("Frame2");
  LblDirectory = new ElidedLabel(this);
  LblDirectory->setObjectName("LblDirectory");
  LblDirectory->setMinimumWidth(480);
  Command1 = new QPushButton(tr("Change Dir"), this);
  Command1->setObjectName("Command1");

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  for (int k = 0; k < kBrowserSlots; ++k) {
    const QString index = QString::number(k);
    PicIcon[k] = new DrawingBox(kThumbnailRange, kThumbnailPixels, this);
    PicIcon[k]->setObjectName("PicIcon_" + index);
    PicIcon[k]->Clear(ButtonFaceColour());
    PicIcon[k]->TakeKeyboardFocus();
    LblNumber[k] = new ElidedLabel(this);
    LblNumber[k]->setObjectName("LblNumber_" + index);
    LblNumber[k]->setFixedWidth(kThumbnailPixels + 10);
    LblProperties[k] = new QLabel(this);
    LblProperties[k]->setObjectName("LblProperties_" + index);
    LblProperties[k]->setFixedSize(kThumbnailPixels + 10, 2 * fontMetrics().height() + 2);
    LblProperties[k]->setWordWrap(true);
    LblProperties[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int row = (k / kBrowserColumns) * 3;
    const int column = k % kBrowserColumns;
    grid->addWidget(PicIcon[k], row, column, Qt::AlignLeft);
    grid->addWidget(LblNumber[k], row + 1, column);
    grid->addWidget(LblProperties[k], row + 2, column);
  }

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
  body->addLayout(grid, 1);
  body->addWidget(VScroll1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(body);

  watch_ = new PathWatch(
      [this] {
        if (listed_ != nullptr) RereadDirectory(*listed_);
      },
      this);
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
  state.Browser.StartupPass = false;
}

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
  state.Browser.ScrollValue = 0;
  WatchListedDirectory(state);
}

void BrowserPanel::keyPressEvent(QKeyEvent* event) {
  std::array<QWidget*, kBrowserSlots> cells{};
  std::copy(PicIcon.begin(), PicIcon.end(), cells.begin());
  if (!MoveFocusByArrow({kBrowserColumns, Qt::Vertical, kBrowserColumns}, cells, *VScroll1,
                        event->key()))
    QGroupBox::keyPressEvent(event);
}

void BrowserPanel::ShowPage(AppState& state, int row) {
  state.Browser.ScrollValue = row;
  ShowBrowserPage(state, row, *this);
}

void BrowserPanel::RereadDirectory(AppState& state) {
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
  listed_ = &state;
  watch_->Watch({FromBytes(state.Browser.Directory)});
}

}  // namespace vmb
