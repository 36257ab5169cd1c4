/*
 * Builds a modal dialog that edits a table of laser bits, one byte per colour index, through a
 * fixed set of rows that show one page at a time. The bytes live only in ttl_: FillPage copies a
 * page of them into the widgets, ClickColor writes one row back, and the scroll bar's value says
 * which page the rows stand for. Edits reach ttl_ at once, so rejecting the dialog does not undo
 * them. OK saves the table first and then reloads colors_ according to Check1. ttl_, colors_ and
 * messages_ are held by reference and must outlive the dialog.
 */
#include "output/ui/Remap.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

#include "base/ui/DialogButtons.h"
#include "ilda/ui/DrawingBox.h"

namespace vmb {
namespace {

constexpr int kSwatchWidth = 48;
constexpr int kSwatchHeight = 16;

// Returns the widget with its own type, so that creating, naming and assigning it to a member fit
// in one expression.
template <typename T>
T* Named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

// Row 3 of "ChkRed" becomes "ChkRed_3". The number is the row on the page, counted from 0, so a
// name stays with its widget while the colour shown there changes.
QString RowName(const char* name, int row) {
  return QString("%1_%2").arg(name).arg(row);
}

// A bordered label without text, showing a colour as its background.
QLabel* Swatch(const QString& name, QWidget* parent) {
  auto* swatch = Named(new QLabel(parent), name);
  swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  swatch->setFixedSize(kSwatchWidth, kSwatchHeight);
  swatch->setAutoFillBackground(true);
  return swatch;
}

// Changes only the Window role in a copy of the label's own palette. The colour becomes visible
// because Swatch turned on the automatic background fill.
void Paint(QLabel* swatch, Rgb colour) {
  QPalette palette = swatch->palette();
  palette.setColor(QPalette::Window, ToQColor(colour));
  swatch->setPalette(palette);
}

bool Has(std::uint8_t bits, std::uint8_t bit) {
  return (bits & bit) != 0;
}

}  // namespace

Remap::Remap(TtlSettings& ttl, Palette& colors, std::filesystem::path appDir, Messages& messages,
             QWidget* parent, Status settingsWritable)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      ttl_(ttl),
      colors_(colors),
      appDir_(std::move(appDir)),
      settingsWritable_(std::move(settingsWritable)),
      messages_(messages) {
  setObjectName("Remap");
  setWindowTitle(tr("Remap Colors"));
  setModal(true);

  Label1 = Named(new QLabel("#", this), "Label1");
  Label1->setAlignment(Qt::AlignCenter);
  Label2 = Named(new QLabel(tr("Default color"), this), "Label2");
  Label3 = Named(new QLabel("R    G    B", this), "Label3");
  Label3->setAlignment(Qt::AlignCenter);
  Label4 = Named(new QLabel(tr("TTL color"), this), "Label4");
  VScroll1 = Named(new QScrollBar(Qt::Vertical, this), "VScroll1");
  // Both ends of the range are included, so four pages give the values 0 to 3.
  VScroll1->setRange(0, kRemapPages - 1);
  VScroll1->setSingleStep(1);
  VScroll1->setPageStep(1);
  Check1 = Named(new QCheckBox(tr("Show TTL colors in preview"), this), "Check1");
  CmdFromPalette = Named(new QPushButton(tr("From palette"), this), "CmdFromPalette");
  // Qt makes push buttons in a dialog auto-default; left so, Enter with the focus here would press
  // this button and rewrite the whole table.
  CmdFromPalette->setAutoDefault(false);
  CmdFromPalette->setToolTip(
      tr("Each of the 64 colours gets the lasers of its components at or above half"));
  const CancelOkRow buttons = MakeCancelOkRow(this);
  CmdCancel = buttons.cancel;
  CmdOK = buttons.ok;
  // Has to come before the grid and FillPage below, which use the row widgets it creates.
  BuildRows();

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Label2, 0, 1);
  grid->addWidget(Label3, 0, 2, 1, 3);
  grid->addWidget(Label4, 0, 5);
  for (int r = 0; r < kRemapRows; ++r) {
    const auto i = std::size_t(r);
    grid->addWidget(LblColorNumber[i], r + 1, 0);
    grid->addWidget(LblDefaultColor[i], r + 1, 1, Qt::AlignCenter);
    grid->addWidget(ChkRed[i], r + 1, 2, Qt::AlignCenter);
    grid->addWidget(ChkGreen[i], r + 1, 3, Qt::AlignCenter);
    grid->addWidget(ChkBlue[i], r + 1, 4, Qt::AlignCenter);
    grid->addWidget(LblTTLColor[i], r + 1, 5, Qt::AlignCenter);
  }
  grid->addWidget(VScroll1, 1, 6, kRemapRows, 1);
  layout->addLayout(grid);
  auto* options = new QHBoxLayout;
  options->addWidget(Check1, 1);
  options->addWidget(CmdFromPalette);
  layout->addLayout(options);
  layout->addLayout(buttons.layout);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Set before its handler is connected, so that opening keeps the stored byte as it is.
  Check1->setChecked(ttl_.TtlPreview != 0);
  // The scroll bar already stands at 0 and will not report a change, so the first page is filled
  // by hand.
  FillPage(0);

  connect(VScroll1, &QScrollBar::valueChanged, this, &Remap::FillPage);
  connect(Check1, &QCheckBox::toggled, this,
          [this](bool checked) { ttl_.TtlPreview = checked ? 1 : 0; });
  connect(CmdFromPalette, &QPushButton::clicked, this, [this] {
    FillTtlTableFromPalette(ttl_, colors_);
    // The widgets do not follow the table by themselves. Only the page in view needs refilling;
    // the others are read from the table when scrolled to.
    FillPage(VScroll1->value());
  });
  connect(CmdOK, &QPushButton::clicked, this, &Remap::ClickOK);
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Each box's handler captures its row by value but not the page, which ClickColor looks up at
// click time, so the connections made here serve all pages.
void Remap::BuildRows() {
  for (int r = 0; r < kRemapRows; ++r) {
    const auto i = std::size_t(r);
    LblColorNumber[i] = Named(new QLabel(this), RowName("LblColorNumber", r));
    LblColorNumber[i]->setAlignment(Qt::AlignCenter);
    LblDefaultColor[i] = Swatch(RowName("LblDefaultColor", r), this);
    ChkRed[i] = Named(new QCheckBox(this), RowName("ChkRed", r));
    ChkGreen[i] = Named(new QCheckBox(this), RowName("ChkGreen", r));
    ChkBlue[i] = Named(new QCheckBox(this), RowName("ChkBlue", r));
    LblTTLColor[i] = Swatch(RowName("LblTTLColor", r), this);
    // Toggled also fires when a page fill sets a box; RemapRefreshing stops that from writing.
    for (QCheckBox* box : {ChkRed[i], ChkGreen[i], ChkBlue[i]})
      connect(box, &QCheckBox::toggled, this, [this, r] { ClickColor(r); });
  }
}

void Remap::FillPage(int page) {
  // Covers the whole loop because setChecked calls the toggled handlers at once. Otherwise a
  // change to ChkRed would run ClickColor while green and blue still showed the previous page, and
  // store that mixture.
  RemapRefreshing = true;
  for (int r = 0; r < kRemapRows; ++r) {
    const auto i = std::size_t(r);
    const auto k = std::size_t(RemapColorIndex(page, r));
    const std::uint8_t bits = ttl_.TtlTable[k];
    // Colours are numbered from 1 on screen but from 0 in the table: index 0 is shown as "1".
    LblColorNumber[i]->setText(QString::number(k + 1));
    Paint(LblDefaultColor[i],
          MakeRgb(colors_.PaletteRed[k], colors_.PaletteGreen[k], colors_.PaletteBlue[k]));
    Paint(LblTTLColor[i], GetTTLColor(bits));
    ChkRed[i]->setChecked(Has(bits, kTtlRed));
    ChkGreen[i]->setChecked(Has(bits, kTtlGreen));
    ChkBlue[i]->setChecked(Has(bits, kTtlBlue));
  }
  RemapRefreshing = false;
}

void Remap::ClickColor(int row) {
  if (RemapRefreshing) return;
  const auto i = std::size_t(row);
  // The whole byte is replaced: a laser-on or higher bit read from the file is cleared.
  const std::uint8_t bits =
      TtlBits(ChkRed[i]->isChecked(), ChkGreen[i]->isChecked(), ChkBlue[i]->isChecked());
  // The scroll bar's value is the page FillPage last showed, so row and table index belong
  // together.
  ttl_.TtlTable[std::size_t(RemapColorIndex(VScroll1->value(), row))] = bits;
  Paint(LblTTLColor[i], GetTTLColor(bits));
}

// Updates the flag before saving because SaveTtlTable is handed the whole of ttl_. The new flag
// therefore stays in memory even when the save is refused.
void Remap::ClickOK() {
  // The flag saved is the one the box shows: a hand-edited byte such as 5 goes back as 1.
  ttl_.TtlPreview = Check1->isChecked() ? 1 : 0;
  // A folder that takes no changes, or a save that fails, keeps the dialog open with the table
  // in memory as the user left it.
  if (!settingsWritable_) {
    messages_.Tell(settingsWritable_.failure());
    return;
  }
  if (const Status saved = SaveTtlTable(appDir_, ttl_); !saved) {
    messages_.Tell(saved.failure());
    return;
  }
  // Runs only after a successful save. A failed reload is reported but still closes the dialog,
  // since the table has been stored by then.
  if (Check1->isChecked()) {
    if (const Status loaded = LoadTtlTable(appDir_, ttl_, colors_); !loaded)
      messages_.Tell(loaded.failure());
  } else {
    LoadPalette(appDir_, colors_);
  }
  accept();
}

}  // namespace vmb
