#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/Messages.h"
#include "base/Text.h"
#include "base/ui/QtServices.h"
#include "output/DacSettings.h"
#include "output/OutputChoice.h"
#include "output/PointDrivers.h"
#include "output/TtlTable.h"
#include "output/etherdream/EtherDreamPackets.h"

namespace vmb {

class PortAccess;

// The DAC settings dialog: first the output, the DAC on the parallel port or a network laser or
// Helios DAC (found by Scan or typed in), kept in output.dat; then the port, the DAC type and
// the axis options, kept in dac.dat; the state of port access; the calibration's button.
class DAC : public QDialog {
  Q_OBJECT
 public:
  // What Calibrate sends the test pattern through: the program's point drivers and TTL table,
  // and the number format of its message.
  struct CalibrationTools {
    PointDrivers& drivers;
    const TtlSettings& ttl;
    const DecimalFormat& format;
  };

  // Where Scan looks besides the hosts typed in: the broadcast address of every interface for
  // IDN lasers, the port Ether Dream broadcasts are heard on, and the USB bus for Helios DACs.
  struct ScanPlaces {
    bool idnBroadcast = true;
    std::uint16_t etherDreamPort = etherdream::kBroadcastPort;
  };

  // What the dialog works on, owned by the program's state. Without calibration tools
  // Calibrate sets its label and sends nothing.
  struct Session {
    DacSettings& settings;
    OutputChoice& output;
    bool portReady;  // whether port access found a real port at start-up
    const std::filesystem::path& appDir;
    PortAccess& port;
    std::optional<CalibrationTools> calibration = std::nullopt;
    // Whether OK may write dac.dat and output.dat; the failure says why not.
    Status settingsWritable = {};
    ScanPlaces scan = {};
  };

  DAC(const Session& session, Messages& messages, QWidget* parent = nullptr);

  // The values OK stores; they live as long as the dialog.
  std::int16_t PendingBaseAddress = 0;
  std::int16_t PendingDacType = 0;

  QLabel* LblOutput;
  QComboBox* CmbOutput;  // the parallel port's DAC, or a laser elsewhere
  QLabel* LblHosts;
  QLineEdit* TxtHosts;  // hosts Scan also asks for IDN lasers
  QPushButton* CmdScan;
  QListWidget* LstLasers;  // what Scan found; choosing one puts it into TxtDac
  QLabel* LblDac;
  QLineEdit* TxtDac;     // the laser as text: idn:HOST[:PORT][/SERVICE] and the like
  QLabel* LblLaserNote;  // shown while a laser other than the parallel port's is chosen
  QFrame* Line0;
  QLabel* Label1;
  QComboBox* Combo1;  // "Base adress"
  QLabel* Label2;
  QComboBox* Combo2;  // "DAC", a list only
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

  // True while a calibration runs inside the Calibrate click.
  bool Calibrating() const { return calibrating_; }

  // Every way of closing the dialog comes here: a running calibration ends at its next pass.
  void done(int result) override;

 private:
  void BuildLayout();
  void Load();
  void ChangeCmbOutput();
  void ClickScan();
  void ChooseLaser();
  void ChangeCombo1();
  void ChangeCombo2();
  void ShowOutputPort();
  void ShowCalibrationTarget();
  void ClickRegister();
  void ClickDelete();
  void ClickCalibrate();
  void ClickOK();

  DacSettings& settings_;
  OutputChoice& output_;
  const bool portReady_;
  const std::filesystem::path appDir_;
  const Status settingsWritable_;
  const ScanPlaces scan_;
  PortAccess& port_;
  Messages& messages_;
  std::optional<CalibrationTools> calibration_;
  QtEventPump pump_;
  bool calibrating_ = false;
  bool stopCalibration_ = false;
  std::int32_t delayBeforeCalibration_ = 0;
};

}  // namespace vmb
