/*
 * Builds the preview panel and carries out the PlaybackView calls on its widgets. Playback code
 * draws through PicPreview, writes the counters and caption, switches the buttons and timer, and
 * reads the check boxes back; the panel itself connects no signal of the buttons or of Timer1. The
 * full caption is held in caption_, and the visible title is cut from it again whenever the
 * caption or the panel's size changes.
 */
#include "app/ui/PreviewPanel.h"

#include <QGridLayout>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

#include "base/ui/QtServices.h"
#include "base/ui/Translations.h"
#include "ilda/FrameDrawing.h"

namespace vmb {
namespace {

// The button starts disabled; SetPlayEnabled and SetStopEnabled switch it later. font() gives a
// copy, so the bold font has to be set back.
QPushButton* BoldButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  QFont font = button->font();
  font.setBold(true);
  button->setFont(font);
  button->setEnabled(false);
  return button;
}

}  // namespace

// caption_ starts as the translated title, so a resize before the first SetCaption has a text to
// shorten.
PreviewPanel::PreviewPanel(QWidget* parent) : QGroupBox(tr("Preview"), parent), caption_(title()) {
  setObjectName("Frame1");
  picPreview = new DrawingBox(kPreviewRange, kPreviewPixels, this);
  picPreview->setObjectName("PicPreview");
  // The preview's background is the menu-text colour of the system, normally black.
  background_ = ToRgb(palette().color(QPalette::WindowText));
  picPreview->Clear(background_);

  CmdPlay = BoldButton(tr("Play"), "CmdPlay", this);
  CmdStop = BoldButton(tr("Stop"), "CmdStop", this);
  ChkDelay = new QCheckBox(tr("Use delay"), this);
  ChkDelay->setObjectName("ChkDelay");
  ChkLoop = new QCheckBox(tr("Loop animation"), this);
  ChkLoop->setObjectName("ChkLoop");
  // Wide enough for "Frame 65535/ 65535" and "Points 65535".
  const int counterWidth = fontMetrics().horizontalAdvance("Frame 00000/ 00000");
  LblFrames = new ElidedLabel(this, Qt::ElideRight);
  LblFrames->setObjectName("LblFrames");
  LblPoints = new ElidedLabel(this, Qt::ElideRight);
  LblPoints->setObjectName("LblPoints");
  for (ElidedLabel* label : {LblFrames, LblPoints}) {
    // A fixed width keeps the controls from shifting as the counters change during play; longer
    // text is elided.
    label->setFixedWidth(counterWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // Qt's default coarse timer may be off by up to 5 percent, for example 5 ms in an interval of
  // 100 ms, which would make playback uneven.
  Timer1->setTimerType(Qt::PreciseTimer);

  auto* controls = new QGridLayout;
  controls->addWidget(CmdPlay, 0, 0);
  controls->addWidget(CmdStop, 0, 1);
  controls->addWidget(ChkDelay, 0, 2);
  controls->addWidget(ChkLoop, 1, 0, 1, 2);
  auto* counters = new QVBoxLayout;
  counters->addWidget(LblFrames);
  counters->addWidget(LblPoints);
  controls->addLayout(counters, 1, 2, 2, 1, Qt::AlignRight | Qt::AlignBottom);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picPreview, 0, Qt::AlignHCenter);
  layout->addLayout(controls);
  // Takes up spare height below the controls, so that the box and buttons stay together at the
  // top.
  layout->addStretch();
}

void PreviewPanel::SetFramesText(const std::string& text) {
  LblFrames->SetFullText(FromBytes(text));
}
void PreviewPanel::SetPointsText(const std::string& text) {
  LblPoints->SetFullText(CoreText(FromBytes(text)));
}

void PreviewPanel::ClearPreview() {
  picPreview->Clear(background_);
}
// caption_ must be set before ElideCaption, which reads it.
void PreviewPanel::SetCaption(const std::string& text) {
  caption_ = CoreText(FromBytes(text));
  setToolTip(caption_);
  ElideCaption();
}

void PreviewPanel::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ElideCaption();
}

void PreviewPanel::ElideCaption() {
  // What the style adds around a title, as QGroupBox sizes itself for one, and a blank.
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  const int frame =
      style()->sizeFromContents(QStyle::CT_GroupBox, &option, QSize(0, 0), this).width() +
      fontMetrics().horizontalAdvance(' ');
  // Cut from caption_ and not from the present title, so that widening the panel brings letters
  // back. With a width of 300 and a frame of 20 the text gets 280 pixels; a panel narrower than
  // the frame gets 0, not a negative width.
  setTitle(fontMetrics().elidedText(caption_, Qt::ElideMiddle, std::max(0, width() - frame)));
}
void PreviewPanel::SetPlayEnabled(bool enabled) {
  CmdPlay->setEnabled(enabled);
}
void PreviewPanel::SetStopEnabled(bool enabled) {
  CmdStop->setEnabled(enabled);
}
bool PreviewPanel::DelayTicked() const {
  return ChkDelay->isChecked();
}
bool PreviewPanel::LoopTicked() const {
  return ChkLoop->isChecked();
}
// Starting a timer that already runs restarts it with the new interval.
void PreviewPanel::StartTimer(int intervalMs) {
  Timer1->start(intervalMs);
}
void PreviewPanel::StopTimer() {
  Timer1->stop();
}
bool PreviewPanel::TimerActive() const {
  return Timer1->isActive();
}
void PreviewPanel::SetPreviewPixels(int pixels) {
  picPreview->SetPixels(pixels);
}

}  // namespace vmb
