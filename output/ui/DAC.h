#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <cstdint>
#include <filesystem>

#include "base/Messages.h"
#include "output/DacSettings.h"

namespace vmb {

class PortAccess;

// The DAC settings dialog: the port, the DAC type and the axis options, kept in dac.dat; the
// state of port access; the calibration's button.
class DAC : public QDialog {
  Q_OBJECT
 public:
  // What the dialog works on, owned by the program's state.
  struct Session {
    DacSettings& settings;
    bool portReady;  // whether port access found a real port at start-up
    const std::filesystem::path& appDir;
    PortAccess& port;
  };

  DAC(const Session& session, Messages& messages, QWidget* parent = nullptr);

  // The values OK stores; they live as long as the dialog.
  std::int16_t PendingBaseAddress = 0;
  std::int16_t PendingDacType = 0;

  QLabel* Label1;
  QComboBox* Combo1;  // "Base adress"
  QLabel* Label2;
  QComboBox* Combo2;  // "DAC"
  QCheckBox* Check1;  // "Invert X"
  QCheckBox* Check2;  // "Invert Y"
  QCheckBox* Check3;  // "Swap XY"
  QLabel* Label3;
  QLabel* LblDriverStatus;
  QLabel* LblOutputPort;  // where the writes at the chosen base address go
  QPushButton* CmdRegister;
  QPushButton* CmdDelete;
  QFrame* Line1;
  QPushButton* CmdCalibrate;
  QLabel* LblCalibration;
  QFrame* Line2;
  QPushButton* CmdCancel;
  QPushButton* CmdOK;

 private:
  void BuildLayout();
  void Load();
  void ChangeCombo1();
  void ChangeCombo2();
  void ShowOutputPort();
  void ClickRegister();
  void ClickDelete();
  void ClickOK();

  DacSettings& settings_;
  const bool portReady_;
  const std::filesystem::path appDir_;
  PortAccess& port_;
  Messages& messages_;
};

}  // namespace vmb
