#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <array>

#include "ilda/ui/DrawingBox.h"
#include "show/ShowList.h"

namespace vmb {

// The "Show TimeLine" panel: ten entry slots, the scroll bar, the page time and the remove
// button.
class TimelinePanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit TimelinePanel(QWidget* parent = nullptr);

  std::array<QLabel*, kTimelineSlots> LblFileNumber{};
  std::array<DrawingBox*, kTimelineSlots> PicFile{};
  std::array<QLabel*, kTimelineSlots> LblName2{};
  std::array<QLabel*, kTimelineSlots> LblPlayProperty{};
  QScrollBar* HScroll1;
  QLabel* LblTotalTime;
  QPushButton* CmdRemove;
};

}  // namespace vmb
