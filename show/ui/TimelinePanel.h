#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <array>

#include "base/ui/ElidedLabel.h"
#include "base/ui/WrappedLabel.h"
#include "ilda/ui/DrawingBox.h"
#include "show/ShowList.h"
#include "show/Timeline.h"

namespace vmb {

// The "Show TimeLine" panel: ten entry slots, the scroll bar, the page time and the remove
// button.
class TimelinePanel : public QGroupBox, public TimelineView {
  Q_OBJECT
 public:
  explicit TimelinePanel(QWidget* parent = nullptr);

  void SetFileNumberText(int slot, const std::string& text) override;
  Canvas& PicFileBox(int slot) override { return *PicFile[std::size_t(slot)]; }
  void SetNameText(int slot, const std::string& text) override;
  void SetPlayPropertyText(int slot, const std::string& text) override;
  void SetTotalTimeText(const std::string& text) override;
  void SetShowTimeText(const std::string& text) override;
  Rgb ButtonFace() const override;

  // Sets HScroll1's range and position without running its change handling.
  void SetScroll(int max, int value);

  std::array<ElidedLabel*, kTimelineSlots> LblFileNumber{};
  std::array<DrawingBox*, kTimelineSlots> PicFile{};
  std::array<ElidedLabel*, kTimelineSlots> LblName2{};
  std::array<WrappedLabel*, kTimelineSlots> LblPlayProperty{};
  QScrollBar* HScroll1;
  ElidedLabel* LblTotalTime;
  ElidedLabel* LblShowTime;  // the whole show's playing time
  QPushButton* CmdRemove;

 protected:
  // The arrow keys move the focus among the slots, scrolling at the strip's ends.
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vmb
