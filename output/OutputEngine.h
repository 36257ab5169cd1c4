#pragma once

#include <cstdint>
#include <string>

#include "base/EventPump.h"
#include "output/DacSettings.h"
#include "output/PointDrivers.h"
#include "output/PortAccess.h"
#include "output/TtlTable.h"
#include "show/ShowList.h"

namespace vmb {

// A PWM block: 149 point packets, then one scan-rate packet.
inline constexpr std::int16_t kPwmBlockPackets = 150;
// The packet that fills the last block at the end of PWM output.
inline constexpr std::uint8_t kPwmFiller = 5;

// The flags and values the output window shares with a running engine.
struct OutputState {
  std::int16_t OutputStop = 0;   // non-zero asks the engine to stop
  std::uint8_t ScanRate = 0;     // the PWM controller's scan rate, from the window's slider
  std::int16_t PacketCount = 0;  // PWM packets since the last scan-rate packet
};

// The controls an engine reads and writes: the output window's and the main window's labels.
class OutputView {
 public:
  virtual ~OutputView() = default;
  virtual void SetFileNumberText(const std::string& text) = 0;   // LblFileNumber
  virtual void SetFramesText(const std::string& text) = 0;       // the main window's LblFrames
  virtual void SetPointsText(const std::string& text) = 0;       // the main window's LblPoints
  virtual void SetPlayStopCaption(const std::string& text) = 0;  // CmdPlayStop
  virtual bool LoopTicked() const = 0;                           // ChkLoop
  virtual std::uint8_t ScanRateSlider() const = 0;               // Slider1
  // An item that could not be played, and why; output goes on with the next item.
  virtual void Note(const std::string& text) = 0;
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
};

// The busy-wait count of an item: 30 / speed x SpeedFactor x 1000, halves to even. A speed of
// 0 plays as 1; a count beyond the 32-bit range is held at its end.
std::int32_t ItemPointDelay(std::uint8_t speed, float speedFactor);

// The three engines: each plays the show once, or pass after pass while "Loop output" is
// ticked, until a stop is asked for; then the end steps and the engine's rest output.
void OutputShowNormDac08(const OutputSession& session);
void OutputShowDac0832(const OutputSession& session);
void OutputShowPwm(const OutputSession& session);

// The engine of DacType; false, with nothing sent, for a type that has none.
bool OutputShow(const OutputSession& session);

}  // namespace vmb
