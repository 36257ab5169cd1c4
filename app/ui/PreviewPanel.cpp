#include "app/ui/PreviewPanel.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "base/ui/QtServices.h"
#include "ilda/FrameDrawing.h"

namespace vmb {
namespace {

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

PreviewPanel::PreviewPanel(QWidget* parent) : QGroupBox("Preview", parent) {
  setObjectName("Frame1");
  picPreview = new DrawingBox(kPreviewRange, kPreviewPixels, this);
  picPreview->setObjectName("PicPreview");
  // The preview's background is the menu-text colour of the system, normally black.
  background_ = ToRgb(palette().color(QPalette::WindowText));
  picPreview->Clear(background_);

  CmdPlay = BoldButton("Play", "CmdPlay", this);
  CmdStop = BoldButton("Stop", "CmdStop", this);
  ChkDelay = new QCheckBox("Use delay", this);
  ChkDelay->setObjectName("ChkDelay");
  ChkLoop = new QCheckBox("Loop animation", this);
  ChkLoop->setObjectName("ChkLoop");
  LblFrames = new QLabel(this);
  LblFrames->setObjectName("LblFrames");
  LblPoints = new QLabel(this);
  LblPoints->setObjectName("LblPoints");
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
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
  layout->addStretch();
}

void PreviewPanel::SetFramesText(const std::string& text) {
  LblFrames->setText(FromBytes(text));
}
void PreviewPanel::SetPointsText(const std::string& text) {
  LblPoints->setText(FromBytes(text));
}

void PreviewPanel::ClearPreview() {
  picPreview->Clear(background_);
}
void PreviewPanel::SetCaption(const std::string& text) {
  setTitle(FromBytes(text));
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
void PreviewPanel::StartTimer(int intervalMs) {
  Timer1->start(intervalMs);
}
void PreviewPanel::StopTimer() {
  Timer1->stop();
}
bool PreviewPanel::TimerActive() const {
  return Timer1->isActive();
}

}  // namespace vmb
