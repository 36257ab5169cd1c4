#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <array>
#include <filesystem>

#include "base/Messages.h"
#include "ilda/Palette.h"
#include "output/TtlTable.h"

namespace vmb {

// "Remap Colors": the red, green and blue laser bits of colour indices 0 to 63, sixteen rows a
// page, and whether the preview shows the laser's colours. The check boxes, and "From palette"
// for all 64 rows, change the table in memory at once; OK also keeps it in PaletteTTL.dat and
// reloads the preview palette, Cancel only closes.
class Remap : public QDialog {
  Q_OBJECT
 public:
  // `settingsWritable` says whether OK may write PaletteTTL.dat, and why not.
  Remap(TtlSettings& ttl, Palette& colors, std::filesystem::path appDir, Messages& messages,
        QWidget* parent = nullptr, Status settingsWritable = {});

  using Row = std::array<QLabel*, kRemapRows>;
  using Checks = std::array<QCheckBox*, kRemapRows>;

  QLabel* Label1;  // "#"
  QLabel* Label2;  // "Default color"
  QLabel* Label3;  // "R    G    B"
  QLabel* Label4;  // "TTL color"
  Row LblColorNumber;
  Row LblDefaultColor;
  Checks ChkRed;
  Checks ChkGreen;
  Checks ChkBlue;
  Row LblTTLColor;
  QScrollBar* VScroll1;         // the page, 0 to 3
  QCheckBox* Check1;            // "Show TTL colors in preview"
  QPushButton* CmdFromPalette;  // "From palette": each colour's laser bits from the palette
  QPushButton* CmdCancel;
  QPushButton* CmdOK;

 private:
  void BuildRows();
  void FillPage(int page);
  void ClickColor(int row);
  void ClickOK();

  TtlSettings& ttl_;
  Palette& colors_;
  std::filesystem::path appDir_;
  Status settingsWritable_;
  Messages& messages_;
  // Set while a page is filled, so that setting the check boxes from code writes nothing.
  bool RemapRefreshing = false;
};

}  // namespace vmb
