#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/EventPump.h"
#include "base/Result.h"
#include "ilda/Palette.h"
#include "output/DacSettings.h"
#include "output/FrameOutput.h"
#include "output/PointDrivers.h"
#include "output/PortAccess.h"
#include "output/TtlTable.h"
#include "show/ShowList.h"
#include "show/track/ShowClock.h"

namespace vmb {

// The most points a frame that is played holds: a section of 32,768 points or more holds a
// negative count as a signed 16-bit number.
inline constexpr std::size_t kMostFramePoints = 32767;

// A PWM block: 149 point packets, then one scan-rate packet.
inline constexpr std::int16_t kPwmBlockPackets = 150;
// The packet that fills the last block at the end of PWM output.
inline constexpr std::uint8_t kPwmFiller = 5;

// The flags and values the output window shares with a running engine.
struct OutputState {
  std::int16_t OutputStop = 0;   // non-zero asks the engine to stop
  std::uint8_t ScanRate = 0;     // the PWM controller's scan rate, from the window's slider
  std::int16_t PacketCount = 0;  // PWM packets since the last scan-rate packet
  // A stop asked for from outside the program (a signal that ends it; base/EndSignals.h),
  // when given: non-zero stops the engine at the same checks as OutputStop.
  const std::atomic<int>* signalStop = nullptr;
};

// Whether a stop has been asked for, by OutputStop or by the outside stop.
inline bool StopAsked(const OutputState& output) {
  return output.OutputStop != 0 ||
         (output.signalStop != nullptr && output.signalStop->load(std::memory_order_relaxed) != 0);
}

// The controls an engine reads and writes: the output window's and the main window's labels.
class OutputView {
 public:
  virtual ~OutputView() = default;
  // The item being played, of the show's `count`, in the pass `pass` (from 1): LblFileNumber.
  virtual void SetItem(int pass, int item, int count) = 0;
  virtual void SetFramesText(const std::string& text) = 0;       // the main window's LblFrames
  virtual void SetPointsText(const std::string& text) = 0;       // the main window's LblPoints
  virtual void SetPlayStopCaption(const std::string& text) = 0;  // CmdPlayStop
  virtual bool LoopTicked() const = 0;                           // ChkLoop
  virtual std::uint8_t ScanRateSlider() const = 0;               // Slider1
  // An item that could not be played, and why; output goes on with the next item.
  virtual void Note(const std::string& text) = 0;
  // Something in what is played that the user should know of and the show goes on with (a lit
  // beam that stands still too long, a file cut short while it plays); noted as Note notes by
  // default.
  virtual void Warn(const std::string& text) { Note(text); }
  // Item `item` has ended: the point rate it reached beside the rate it asked for.
  virtual void ShowItemRate(int item, const ItemRate& rate) {
    (void)item;
    (void)rate;
  }
};

// Everything an engine works with, owned elsewhere.
struct OutputSession {
  const ShowState& show;
  DacSettings& dac;  // PointDelay is left at the last item's delay
  const TtlSettings& ttl;
  PortAccess& port;
  PointDrivers& drivers;
  OutputState& output;
  OutputView& view;
  EventPump& pump;
  // Starts the clock each pass plays by (and its music track); none: the monotonic clock.
  ShowClockStart startClock = {};
};

// The busy-wait count of an item: 30 / speed x SpeedFactor x 1000, halves to even. A speed of
// 0 plays as 1; a count beyond the 32-bit range is held at its end.
std::int32_t ItemPointDelay(std::uint8_t speed, float speedFactor);

// The longest busy-wait of a point that output takes: a count takes about a nanosecond on a
// fast processor and longer on a slower one, so that a point would wait a second or more.
inline constexpr std::int32_t kMostPointDelay = 1'000'000'000;

// Whether the stored SpeedFactor can pace output. For the DAC types paced by the busy-wait
// (those with a calibration) a factor that is not finite, or that gives the slowest speed a
// point delay above kMostPointDelay, is refused with a message that asks for a new
// calibration; output does not start with it.
Status CheckSpeedFactor(const DacSettings& dac);

// Whether a calibration is stored for output to play by. For the DAC types paced by the
// busy-wait a SpeedFactor of 0 (none stored yet) or below would send the points as fast as the
// port goes and drive a laser's scanners beyond their speed: it is refused with a message that
// asks for a calibration. Output whose rate the DAC or the clock sets needs none.
Status CheckCalibrated(const DacSettings& dac);

// What output checks before it starts: CheckSpeedFactor, then CheckCalibrated unless `traced`
// (a trace reaches no port, so it takes the factor as it is). The first refusal, and whether
// it is CheckCalibrated's: the want of a calibration, which the output window offers to make.
struct PacingCheck {
  Status status;
  bool uncalibrated = false;
};
PacingCheck CheckPacing(const DacSettings& dac, bool traced = false);

// What a walk of the show works with, owned elsewhere.
struct ShowWalk {
  const ShowState& show;
  const Palette* colors;  // the colours lit points are handed over in; none: 0
  OutputState& output;
  OutputView& view;
  EventPump& pump;
  // Starts the clock each pass of the show plays by (and its music track); none: the
  // monotonic clock.
  ShowClockStart startClock = {};
};

// Plays the show to `output`: once, or pass after pass while "Loop output" is ticked, until a
// stop is asked for or the output fails; then the end steps, the output's rest output and its
// end. Each frame of an item is handed over as its points, in the file's own coordinates with
// their colours, with the item's repeat and rate. An item that cannot be played, and an output
// that cannot begin or fails, are noted on the view; the output's failure is also given back.
// Each pass starts its show clock (startClock, or the output's monotonic clock) as it starts and
// lets it go as it ends, however it ends, before the rest output; every frame is due on it at
// the show's time of the frames before it (their points x repeat / rate), and an item that
// cannot be played, wholly or from a frame on, keeps its playing time as the timeline gives it.
Status OutputShowTo(const ShowWalk& walk, FrameOutput& output);

// The three parallel-port engines through that walk: each plays the show once, or pass after
// pass while "Loop output" is ticked, until a stop is asked for; then the end steps and the
// engine's rest output.
void OutputShowNormDac08(const OutputSession& session);
void OutputShowDac0832(const OutputSession& session);
void OutputShowPwm(const OutputSession& session);

// The engine of DacType; false, with nothing sent, for a type that has none.
bool OutputShow(const OutputSession& session);

}  // namespace vmb
