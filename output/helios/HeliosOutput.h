#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Clock.h"
#include "output/DacSettings.h"
#include "output/FrameOutput.h"
#include "output/helios/HeliosPackets.h"
#include "output/helios/HeliosTransport.h"

namespace vmb {

// How the output reaches the DAC, tells the time and waits; tests pass their own.
struct HeliosLink {
  HeliosTransportOpener open;
  MonotonicSeconds clock = SteadySeconds;
  std::function<void(double seconds)> sleep = SleepSeconds;

  static void SleepSeconds(double seconds);
};

// A laser behind a Helios USB DAC, played frame by frame. The DAC shows the last frame it was
// sent again and again until the next one comes, so each frame goes out once (a frame split into
// pieces: its pieces in turn, for each repeat) when it is due on the show's clock and held
// until its repeats have had their time there (FrameSchedule). Before every frame the
// DAC's status is asked until it is ready; the answer also makes it take the next frame.
class HeliosOutput : public FrameOutput {
 public:
  HeliosOutput(std::size_t index, const DacSettings& dac, HeliosLink link);

  std::string Name() const override;
  // Opens the DAC, checks that it answers within a second and opens its shutter.
  Status Begin() override;
  MonotonicSeconds Clock() const override { return link_.clock; }
  void BeginPass(ShowClock& clock) override { schedule_.BeginPass(clock); }
  void EndPass() override { schedule_.EndPass(); }
  double TakeShownOnSeconds() override { return schedule_.TakeShownOnSeconds(); }
  void BeginItem(std::int32_t pointRate) override { rate_.BeginItem(pointRate); }
  // The points the DAC was handed to scan over the item's time.
  std::optional<ItemRate> EndItem() override { return rate_.End(link_.clock()); }
  // Sends the frame when it is due and holds it for the time of its repeats that are not yet
  // past, on the show's clock; a frame whose time has all passed is left out. A frame slower than
  // the DAC's lowest rate fails as a notice: it cannot be played here, but the show can go on. Any
  // other failure means the DAC went away.
  Status Play(const OutputFrame& frame, OutputPacing& pacing) override;
  // Sends a frame of blanked points at the centre.
  void Rest() override;
  // Stops the DAC, closes its shutter and releases it.
  void End() override;

  // Whether a frame fails to play because its rate is below the DAC's lowest, and why.
  static std::optional<Failure> CannotBePlayed(const OutputFrame& frame);

 private:
  // Asks for the status until the DAC is ready (true), or a stop is asked for (false). Waits
  // longer than `playing` seconds (the scan of the frame the DAC shows) and a second more only
  // when the DAC keeps answering.
  Result<bool> WaitReady(OutputPacing* pacing, double playing);
  Status SendFrame(std::size_t piece);
  // Waits until `showTime` on the show's clock, asking the status now and then; false once a
  // stop is asked for.
  Result<bool> HoldUntil(double showTime, OutputPacing& pacing, Held held);
  // Asks the status once: ready or not, or nothing when the DAC answered nothing in time; a
  // DAC silent for a second fails.
  Result<std::optional<bool>> AskStatus();
  Status Control(helios::Request request, std::uint8_t value);
  Failure Fault(const std::string& phrase) const;

  std::size_t index_;
  idn::Axes axes_;
  HeliosLink link_;
  std::unique_ptr<HeliosTransport> transport_;
  std::string deviceName_;
  helios::Frames frames_;
  std::array<std::uint8_t, helios::kControlSize> answer_{};
  double playing_ = 0;  // seconds of one scan of the frame the DAC shows now
  std::optional<double> silentSince_;
  double lastAnswer_ = 0;
  FrameSchedule schedule_;
  ItemRateMeter rate_;
};

}  // namespace vmb
