#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <array>

#include "app/AppState.h"
#include "ilda/ui/DrawingBox.h"

namespace vmb {

// The "Directory browser" panel: the directory, "Change Dir", two rows of six thumbnails with
// their labels, and the row scroll bar.
class BrowserPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit BrowserPanel(QWidget* parent = nullptr);

  QLabel* LblDirectory;
  QPushButton* Command1;
  std::array<DrawingBox*, kBrowserSlots> PicIcon{};
  std::array<QLabel*, kBrowserSlots> LblNumber{};
  std::array<QLabel*, kBrowserSlots> LblProperties{};
  QScrollBar* VScroll1;
};

}  // namespace vmb
