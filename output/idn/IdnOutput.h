#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/Clock.h"
#include "output/DacSettings.h"
#include "output/FrameOutput.h"
#include "output/idn/IdnPackets.h"
#include "output/idn/IdnTransport.h"

namespace vmb {

// The IDN service a show is played to.
struct IdnTarget {
  std::string host;  // a dotted address or a name
  std::uint16_t port = idn::kPort;
  std::uint8_t serviceId = 0;
  std::string serviceName;  // as the service map names it; may be empty
};

// How the session reaches the receiver and tells the time; tests pass their own.
struct IdnLink {
  IdnTransportOpener open = OpenUdpTransport;
  MonotonicSeconds clock = SteadySeconds;
};

// A laser behind an IDN receiver, played frame by frame over IDN-Stream in the discrete graphic
// mode: each frame is sent once with the time of one scan, and the receiver scans it again until
// the next comes. The session sends each frame when it is due on the show's clock and holds it
// until its repeats have had their time there (FrameSchedule), and checks with pings that the
// receiver still answers.
class IdnOutput : public FrameOutput {
 public:
  IdnOutput(IdnTarget target, const DacSettings& dac, IdnLink link = {});

  std::string Name() const override;
  // Opens the link and checks that the receiver answers within a second.
  Status Begin() override;
  MonotonicSeconds Clock() const override { return link_.clock; }
  void BeginPass(ShowClock& clock) override { schedule_.BeginPass(clock); }
  void EndPass() override { schedule_.EndPass(); }
  double TakeShownOnSeconds() override { return schedule_.TakeShownOnSeconds(); }
  void BeginItem(std::int32_t pointRate) override { rate_.BeginItem(pointRate); }
  // The points the receiver was handed to scan over the item's time.
  std::optional<ItemRate> EndItem() override { return rate_.End(link_.clock()); }
  // Sends the frame when it is due and holds it for the time of its repeats that are not yet
  // past, on the show's clock; a frame whose time has all passed is left out. A frame whose scan is
  // longer than an IDN frame can last fails as a notice: the frame cannot be played here, but the
  // link is fine and the show can go on. Any other failure means the laser went away.
  Status Play(const OutputFrame& frame, OutputPacing& pacing) override;
  // Sends a frame of blanked points at the centre.
  void Rest() override;
  // Closes the channel and the link.
  void End() override;

  // Whether a frame fails to play because its scan is too long for IDN, and why.
  static std::optional<Failure> CannotBePlayed(const OutputFrame& frame);

 private:
  Status Send(std::span<const std::uint8_t> datagram);
  Status SendFrame(std::span<const OutputPoint> points, std::uint32_t duration,
                   const idn::Axes& axes);
  // Takes what the receiver sent, pings it now and then, keeps the channel alive while a frame
  // is held, and fails when a ping has gone unanswered for a second; waits at most `seconds`
  // for a datagram.
  Status Tend(double seconds);
  // Tends the link until `showTime` on the show's clock; false once a stop is asked for.
  Result<bool> HoldUntil(double showTime, OutputPacing& pacing, Held held);
  Status Fault(const Failure& failure) const;
  std::uint32_t Timestamp() const;

  IdnTarget target_;
  idn::Axes axes_;
  IdnLink link_;
  std::unique_ptr<IdnTransport> transport_;
  idn::Sequence sequence_;
  idn::Datagrams datagrams_;
  std::array<std::uint8_t, idn::kMaxDatagram> received_{};
  bool opensChannel_ = true;  // the routing flag goes on the next configuration
  FrameSchedule schedule_;
  double lastMessage_ = 0;
  double lastPing_ = 0;
  std::optional<double> unansweredSince_;  // when the oldest ping not yet answered went out
  std::uint32_t pings_ = 0;
  ItemRateMeter rate_;
};

}  // namespace vmb
