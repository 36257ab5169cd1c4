/*
 * Edits the preview rate held in AppState through a slider with a number beside it. The
 * constructor shows the usable form of the current rate; the slider's signal then keeps the number
 * in step. Nothing reaches AppState or the disk until ClickOK, so Cancel has nothing to undo.
 */
#include "app/ui/Options.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/PreviewRate.h"
#include "base/ui/DialogButtons.h"
#include "show/Preview.h"

namespace vmb {

Options::Options(AppState& state, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state),
      messages_(this) {
  setObjectName("Options");
  setWindowTitle(tr("Options"));

  auto* caption = new QLabel(tr("Preview fps"), this);
  caption->setObjectName("Label1");
  Slider1 = new QSlider(Qt::Horizontal, this);
  Slider1->setObjectName("Slider1");
  Slider1->setRange(kMinPreviewRate, kMaxPreviewRate);
  // Arrow keys and clicks in the track move by 5; dragging reaches every value.
  Slider1->setSingleStep(5);
  Slider1->setPageStep(5);
  Slider1->setTickInterval(5);
  Slider1->setTickPosition(QSlider::TicksBelow);
  Slider1->setValue(kFallbackPreviewRate);
  Slider1->setMinimumWidth(160);
  LblFPS = new QLabel(this);
  LblFPS->setObjectName("LblFPS");
  // Room for three digits, so that the slider keeps its width when the number goes from 9 to 10.
  LblFPS->setMinimumWidth(LblFPS->fontMetrics().horizontalAdvance("000"));
  const CancelOkRow buttons = MakeCancelOkRow(this);
  CmdCancel = buttons.cancel;
  CmdOK = buttons.ok;

  auto* row = new QHBoxLayout;
  row->addWidget(caption);
  row->addWidget(Slider1, 1);
  row->addWidget(LblFPS);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons.layout);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(Slider1, &QSlider::valueChanged, this,
          [this](int value) { LblFPS->setText(QString::number(value)); });
  connect(CmdOK, &QPushButton::clicked, this, &Options::ClickOK);
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  // A rate the slider cannot show (general.dat missing or damaged) is shown as 10.
  const std::uint8_t rate = UsablePreviewRate(state_.Preview.PreviewRate);
  Slider1->setValue(rate);
  // Set directly as well, because setValue signals only a change: a rate equal to
  // kFallbackPreviewRate, where the slider already stands, would leave the label empty.
  LblFPS->setText(QString::number(rate));
}

void Options::ClickOK() {
  // A folder that takes no changes refuses the new rate; the dialog stays open.
  if (!state_.SettingsWritable) {
    // Returns before AppState is touched, so the old rate stays in force.
    messages_.Show(state_.SettingsWritable.message(), kProgramName, MessageIcon::Critical);
    return;
  }
  // The slider's range keeps the value within the eight bits of the cast.
  state_.Preview.PreviewRate = std::uint8_t(Slider1->value());
  // The new rate is already in AppState here: if saving fails, the message is shown, the dialog
  // still closes and the rate holds for this run.
  if (const Status saved = SavePreviewRate(state_.AppDir, state_.Preview.PreviewRate); !saved)
    messages_.Show(saved.message(), kProgramName, MessageIcon::Critical);
  accept();
}

}  // namespace vmb
