#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "base/ui/ElidedLabel.h"
#include "ilda/ui/DrawingBox.h"
#include "show/PlaybackView.h"

namespace vmb {

// The "Preview" panel: the preview box, Play and Stop, the two check boxes and the counters.
class PreviewPanel : public QGroupBox, public PlaybackView {
  Q_OBJECT
 public:
  explicit PreviewPanel(QWidget* parent = nullptr);

  Canvas& PicPreview() override { return *picPreview; }
  void SetFramesText(const std::string& text) override;
  void SetPointsText(const std::string& text) override;
  void ClearPreview() override;
  void SetCaption(const std::string& text) override;
  void SetPlayEnabled(bool enabled) override;
  void SetStopEnabled(bool enabled) override;
  bool DelayTicked() const override;
  bool LoopTicked() const override;
  void StartTimer(int intervalMs) override;
  void StopTimer() override;
  bool TimerActive() const override;
  // The preview box's side: 300 pixels at the window's least size, more as it grows.
  void SetPreviewPixels(int pixels);

  DrawingBox* picPreview;
  QPushButton* CmdPlay;
  QPushButton* CmdStop;
  QCheckBox* ChkDelay;
  QCheckBox* ChkLoop;
  ElidedLabel* LblFrames;
  ElidedLabel* LblPoints;
  QTimer* Timer1;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Shows as much of the caption as the panel's width holds, so that a long file name never
  // widens the panel; the whole caption is the panel's tool tip.
  void ElideCaption();

  Rgb background_;  // the menu-text colour of the system
  QString caption_;
};

}  // namespace vmb
