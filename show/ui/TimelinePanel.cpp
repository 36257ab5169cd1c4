#include "show/ui/TimelinePanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "base/ui/GridFocus.h"
#include "base/ui/Icons.h"
#include "base/ui/QtServices.h"
#include "ilda/FrameDrawing.h"

namespace vmb {

TimelinePanel::TimelinePanel(QWidget* parent) : QGroupBox(tr("Show TimeLine"), parent) {
  setObjectName("Frame3");
  auto* grid = new QGridLayout;
  for (int k = 0; k < kTimelineSlots; ++k) {
    const QString index = QString::number(k);
    LblFileNumber[k] = new ElidedLabel(this, Qt::ElideRight);
    LblFileNumber[k]->setObjectName("LblFileNumber_" + index);
    LblFileNumber[k]->setAlignment(Qt::AlignCenter);
    LblFileNumber[k]->setFixedWidth(kTimelinePixels + 12);
    PicFile[k] = new DrawingBox(kThumbnailRange, kTimelinePixels, this);
    PicFile[k]->setObjectName("PicFile_" + index);
    PicFile[k]->Clear(ButtonFace());
    PicFile[k]->TakeKeyboardFocus();
    LblName2[k] = new ElidedLabel(this);
    LblName2[k]->setObjectName("LblName2_" + index);
    LblName2[k]->setFixedWidth(kTimelinePixels + 12);
    LblPlayProperty[k] = new WrappedLabel(kTimelinePixels + 12, 2, this);
    LblPlayProperty[k]->setObjectName("LblPlayProperty_" + index);
    grid->addWidget(LblFileNumber[k], 0, k);
    grid->addWidget(PicFile[k], 1, k, Qt::AlignHCenter);
    grid->addWidget(LblName2[k], 2, k);
    grid->addWidget(LblPlayProperty[k], 3, k);
  }
  HScroll1 = new QScrollBar(Qt::Horizontal, this);
  HScroll1->setObjectName("HScroll1");
  HScroll1->setRange(0, 1);
  HScroll1->setSingleStep(1);
  HScroll1->setPageStep(1);

  CmdRemove = new QPushButton(this);
  CmdRemove->setObjectName("CmdRemove");
  CmdRemove->setIcon(RemoveIcon());
  CmdRemove->setIconSize(QSize(32, 32));
  CmdRemove->setToolTip(tr("Remove last file"));
  // The side column keeps its width: the button's, or room for a page time of 9,999.99
  // seconds; a longer one is cut.
  const int sideWidth =
      std::max(CmdRemove->sizeHint().width(), fontMetrics().horizontalAdvance("0,000.00"));
  auto* timeCaption = new QLabel(tr("Time:"), this);
  timeCaption->setAlignment(Qt::AlignCenter);
  timeCaption->setFixedWidth(sideWidth);
  LblTotalTime = new ElidedLabel(this, Qt::ElideRight);
  LblTotalTime->setObjectName("LblTotalTime");
  LblTotalTime->setAlignment(Qt::AlignCenter);
  LblTotalTime->setFixedWidth(sideWidth);
  LblTotalTime->setToolTip(tr("The playing time of the entries on view"));
  auto* showCaption = new QLabel(tr("Show:"), this);
  showCaption->setAlignment(Qt::AlignCenter);
  showCaption->setFixedWidth(sideWidth);
  LblShowTime = new ElidedLabel(this, Qt::ElideRight);
  LblShowTime->setObjectName("LblShowTime");
  LblShowTime->setAlignment(Qt::AlignCenter);
  LblShowTime->setFixedWidth(sideWidth);
  LblShowTime->setToolTip(tr("The playing time of the whole show"));

  auto* strip = new QVBoxLayout;
  strip->addLayout(grid);
  strip->addWidget(HScroll1);
  auto* side = new QVBoxLayout;
  side->addWidget(timeCaption);
  side->addWidget(LblTotalTime);
  side->addWidget(showCaption);
  side->addWidget(LblShowTime);
  side->addWidget(CmdRemove, 0, Qt::AlignHCenter);
  side->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(strip, 1);
  layout->addLayout(side);
}

void TimelinePanel::SetFileNumberText(int slot, const std::string& text) {
  LblFileNumber[std::size_t(slot)]->SetFullText(QString::fromStdString(text));
}

void TimelinePanel::SetNameText(int slot, const std::string& text) {
  LblName2[std::size_t(slot)]->SetFullText(FromBytes(text));
}

void TimelinePanel::SetPlayPropertyText(int slot, const std::string& text) {
  LblPlayProperty[std::size_t(slot)]->SetFullText(QString::fromStdString(text));
}

void TimelinePanel::SetTotalTimeText(const std::string& text) {
  LblTotalTime->SetFullText(QString::fromStdString(text));
}

void TimelinePanel::SetShowTimeText(const std::string& text) {
  LblShowTime->SetFullText(QString::fromStdString(text));
}

Rgb TimelinePanel::ButtonFace() const {
  return ToRgb(palette().color(QPalette::Button));
}

void TimelinePanel::keyPressEvent(QKeyEvent* event) {
  std::array<QWidget*, kTimelineSlots> cells{};
  std::copy(PicFile.begin(), PicFile.end(), cells.begin());
  if (!MoveFocusByArrow({kTimelineSlots, Qt::Horizontal, kTimelineStep}, cells, *HScroll1,
                        event->key()))
    QGroupBox::keyPressEvent(event);
}

void TimelinePanel::SetScroll(int max, int value) {
  const QSignalBlocker blocker(HScroll1);
  HScroll1->setRange(0, std::max(0, max));
  HScroll1->setValue(value);
}

}  // namespace vmb
