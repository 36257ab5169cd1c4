#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "app/AppState.h"
#include "base/ui/QtServices.h"

namespace vmb {

// The options dialog: the preview frame rate, 5 to 20 frames per second, kept in general.dat.
class Options : public QDialog {
  Q_OBJECT
 public:
  explicit Options(AppState& state, QWidget* parent = nullptr);

  QSlider* Slider1;
  QLabel* LblFPS;
  QPushButton* CmdCancel;
  QPushButton* CmdOK;

 private:
  void ClickOK();

  AppState& state_;
  QtMessages messages_;
};

}  // namespace vmb
