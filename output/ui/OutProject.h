#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <atomic>
#include <functional>
#include <string>

#include "base/EventPump.h"
#include "base/Messages.h"
#include "ilda/Palette.h"
#include "output/OutputChoice.h"
#include "output/OutputEngine.h"
#include "output/helios/HeliosOutput.h"
#include "output/ui/LaserScreen.h"
#include "output/ui/LaserView.h"
#include "show/track/TrackClock.h"

namespace vmb {

// The output window: which DAC and port the show goes to (the parallel port's, or a network
// laser or a Helios DAC as the output choice names it), PLAY and STOP on one button, "Loop
// output", the item playing, the PWM controller's scan rate, and below them what the projector
// on the virtual DAC draws.
//
// The engine runs inside the PLAY click. Closing the window, by Close or its close box, only
// asks the engine to stop and hides the window: the engine ends at its next check and sends
// its rest output, and the window lives until its opener is done with it.
class OutProject : public QDialog, public OutputView {
  Q_OBJECT
 public:
  // What the window plays with, owned elsewhere; the two labels are the main window's
  // LblFrames and LblPoints. A laser other than the parallel port's takes the preview's
  // `colors` and is reached through `helios` when it is a Helios DAC.
  struct Session {
    const ShowState& show;
    DacSettings& dac;
    const TtlSettings& ttl;
    PortAccess& port;
    PointDrivers& drivers;
    const OutputChoice& choice;
    const Palette& colors;
    HeliosLink helios;
    EventPump& pump;
    Messages& messages;
    std::function<void(const std::string&)> setFrames;
    std::function<void(const std::string&)> setPoints;
    // A stop asked for by a signal that ends the program, if the program takes signals so.
    const std::atomic<int>* signalStop = nullptr;
    // Opens the DAC settings, where the scan speed is calibrated.
    std::function<void()> openDacSettings;
    // The start of the clocks of one PLAY (the show's music track heard with it), telling a
    // track that is not heard through the note given; none: the monotonic clock.
    std::function<ShowClockStart(ClockNote note)> clockStart = {};
  };

  OutProject(const Session& session, QWidget* parent = nullptr);

  // True while an engine runs.
  bool OutputRunning = false;
  const OutputState& output() const { return output_; }

  QLabel* Label1;
  QLabel* LblDevice;
  QLabel* Label2;
  QLabel* LblPort;
  QCheckBox* ChkLoop;  // "Loop output"
  QSlider* Slider1;    // the PWM controller's scan rate
  QLabel* LblFileNumber;
  QLabel* Label4;
  QLabel* LblScanrate;
  QLabel* LblRate;  // the point rate the last item reached, beside the rate it asked
  QPushButton* CmdClose;
  QPushButton* CmdPlayStop;
  LaserView* PicLaser;
  // "Full screen": the laser view alone on a screen; with more than one, a menu of them.
  QPushButton* CmdFullScreen;
  QLabel* LblLaserView;   // where the output goes, as the laser view sees it
  QListWidget* LstNotes;  // items that could not be played

  void SetItem(int pass, int item, int count) override;
  void SetFramesText(const std::string& text) override;
  void SetPointsText(const std::string& text) override;
  void SetPlayStopCaption(const std::string& text) override;
  bool LoopTicked() const override;
  std::uint8_t ScanRateSlider() const override;
  void Note(const std::string& text) override;
  void ShowItemRate(int item, const ItemRate& rate) override;

  // Every way of closing the window comes here: a running engine is asked to stop.
  void done(int result) override;

  // Shows the laser view full screen on `screen`; LeaveFullScreen, Esc, F11 or a double-click
  // brings it back into the window.
  void ShowLaserFullScreen(QScreen& screen);
  void LeaveFullScreen();
  bool LaserFullScreen() const { return laserScreen_ != nullptr && laserScreen_->isVisible(); }

 private:
  void BuildLayout();
  void Load();
  void ChangeSlider1();
  void ClickPlayStop();
  void PlayToParallelPort();
  void OfferCalibration(const Failure& notCalibrated);
  void PlayToLaser();
  ShowClockStart PlayClockStart();
  void ClickClose();
  void ShowOutputPort();
  bool ToParallelPort() const { return session_.choice.Kind == OutputKind::ParallelPort; }
  void ClickFullScreen();
  // F11 and a double-click: full screen on another screen than the window's, where there is
  // one, as a laser operator's monitor; and back.
  void ToggleFullScreen();

  Session session_;
  OutputState output_;
  LaserScreen* laserScreen_ = nullptr;  // made when first used
};

// The PWM controller's packets a second at a slider value, as LblScanrate shows it.
std::int32_t ScanRateLabelValue(int sliderValue);

}  // namespace vmb
