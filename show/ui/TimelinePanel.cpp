#include "show/ui/TimelinePanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/Icons.h"
#include "ilda/FrameDrawing.h"

namespace vmb {
namespace {
constexpr int kSlotPixels = 80;
}

TimelinePanel::TimelinePanel(QWidget* parent) : QGroupBox("Show TimeLine", parent) {
  setObjectName("Frame3");
  auto* grid = new QGridLayout;
  for (int k = 0; k < kTimelineSlots; ++k) {
    const QString index = QString::number(k);
    LblFileNumber[k] = new QLabel(this);
    LblFileNumber[k]->setObjectName("LblFileNumber_" + index);
    LblFileNumber[k]->setAlignment(Qt::AlignCenter);
    PicFile[k] = new DrawingBox(kThumbnailRange, kSlotPixels, this);
    PicFile[k]->setObjectName("PicFile_" + index);
    PicFile[k]->Clear(MakeRgb(0xF0, 0xF0, 0xF0));
    LblName2[k] = new QLabel(this);
    LblName2[k]->setObjectName("LblName2_" + index);
    LblName2[k]->setFixedWidth(kSlotPixels + 12);
    LblPlayProperty[k] = new QLabel(this);
    LblPlayProperty[k]->setObjectName("LblPlayProperty_" + index);
    LblPlayProperty[k]->setFixedSize(kSlotPixels + 12, 2 * fontMetrics().height() + 2);
    LblPlayProperty[k]->setWordWrap(true);
    LblPlayProperty[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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

  auto* timeCaption = new QLabel("Time:", this);
  timeCaption->setAlignment(Qt::AlignCenter);
  LblTotalTime = new QLabel(this);
  LblTotalTime->setObjectName("LblTotalTime");
  LblTotalTime->setAlignment(Qt::AlignCenter);
  CmdRemove = new QPushButton(this);
  CmdRemove->setObjectName("CmdRemove");
  CmdRemove->setIcon(RemoveIcon());
  CmdRemove->setIconSize(QSize(32, 32));
  CmdRemove->setToolTip("Remove last file");

  auto* strip = new QVBoxLayout;
  strip->addLayout(grid);
  strip->addWidget(HScroll1);
  auto* side = new QVBoxLayout;
  side->addWidget(timeCaption);
  side->addWidget(LblTotalTime);
  side->addWidget(CmdRemove, 0, Qt::AlignHCenter);
  side->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(strip, 1);
  layout->addLayout(side);
}

}  // namespace vmb
