#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "output/DacSettings.h"
#include "output/FrameOutput.h"
#include "output/etherdream/EtherDreamPackets.h"
#include "output/etherdream/EtherDreamTransport.h"
#include "output/idn/IdnPackets.h"

namespace vmb {

// The Ether Dream a show is played to.
struct EtherDreamTarget {
  std::string host;  // a dotted address or a name
  std::uint16_t port = etherdream::kCommandPort;
  // The points its buffer holds, as its broadcast says when it was heard.
  std::uint16_t bufferCapacity = etherdream::kBufferCapacity;
};

// How the session reaches the DAC and tells the time; tests pass their own.
struct EtherDreamLink {
  EtherDreamTransportOpener open = OpenTcpTransport;
  MonotonicSeconds clock = SteadySeconds;
};

// A laser behind an Ether Dream, played as one stream of points into the DAC's buffer, which
// plays them at the point rate. The session sends every command on its own and waits for its
// answer, whose status says how full the buffer is; between answers it reckons the fullness down
// at the point rate, and keeps the buffer filled to a little below its capacity (less at low
// rates, so that a stop darkens the beam soon). In a pass of the show the points it hands over
// are kept in step with the show's clock, reckoned at the time they will play (FrameSchedule):
// the repeats whose time will have passed are left out, and while a frame would play early the
// frame before is handed over once more for each of its scans that fits.
class EtherDreamOutput : public FrameOutput {
 public:
  EtherDreamOutput(EtherDreamTarget target, const DacSettings& dac, EtherDreamLink link = {});

  std::string Name() const override;
  // Connects, takes the DAC's greeting, clears an emergency stop and prepares the stream.
  Status Begin() override;
  MonotonicSeconds Clock() const override { return link_.clock; }
  double QueuedSeconds() const override { return BufferedSeconds(); }
  void BeginPass(ShowClock& clock) override { schedule_.BeginPass(clock); }
  void EndPass() override { schedule_.EndPass(); }
  void BeginItem(std::int32_t pointRate) override;
  // The points the DAC played over the item's time, when it was handed any: those it held at
  // the item's start and those it was handed, less those that still wait in its buffer.
  std::optional<ItemRate> EndItem() override;
  // Puts the frame's points, Repeat times over, into the buffer as it has room, and returns once
  // the last is in; the DAC plays them on its own clock. A failure means the laser went away.
  Status Play(const OutputFrame& frame, OutputPacing& pacing) override;
  // Blanked points at the centre after all that was sent; once those play, the stream stops.
  void Rest() override;
  // Closes the connection.
  void End() override;

  // What the show came through on the way (the DAC ran out of points, had less room than
  // reckoned, refused a command), each kind once a show; each note is handed out once.
  std::vector<std::string> TakeNotes() override;
  double TakeShownOnSeconds() override { return schedule_.TakeShownOnSeconds(); }

 private:
  enum class Stream { kClosed, kIdle, kPrepared, kPlaying };
  enum Trouble { kUnderflow, kFull, kRefused, kTroubles };

  // Puts the frame's points, its repeats in turn, into the buffer as it has room; with its
  // `slot` on the show's clock, the repeats whose time will have passed when they play are left
  // out.
  Status HandOver(const OutputFrame& frame, const FrameSlot* slot, OutputPacing& pacing);
  // While a frame due at `due` would play early, hands over the frame before once more.
  Status HoldBack(double due, OutputPacing& pacing);
  // When the next point handed over will play, on the show's clock.
  double PlayPosition();
  // Sends the points of `frame` from `first` on, `count` of them, counted through its repeats,
  // at `rate`; whether the DAC took them.
  Result<bool> SendPoints(const OutputFrame& frame, std::size_t first, std::size_t count,
                          std::uint32_t rate);
  // Sends the data command in command_; whether the DAC took its points. A refusal that lasts
  // a second fails.
  Result<bool> SendData(std::uint32_t rate, std::size_t count);
  Status QueueRate(std::uint32_t rate);
  Status Prepare();
  Status StartPlaying();
  // Exchange, failing on an emergency stop.
  Result<etherdream::Response> Command(std::span<const std::uint8_t> command);
  // Sends a command and waits at most a second for its answer; notes a stream that fell idle.
  Result<etherdream::Response> Exchange(std::span<const std::uint8_t> command);
  // The next answer, waited for at most a second; its status is taken in.
  Result<etherdream::Response> ReadResponse();
  // Waits at most `seconds`, pinging a DAC it has not heard from for a while.
  Status Tend(double seconds);
  // Waits until the buffer holds no more than `points`, or about a second past when it should.
  Status DrainTo(double points);

  // Matches the points reckoned to be in the buffer to the fullness the last answer gave.
  void Reckon();
  // The points in the buffer now: the last fullness given, less what has played since.
  double EstimatedFullness() const;
  // The seconds the points in the buffer now take to play.
  double BufferedSeconds() const;
  // The rate the DAC plays at now, by the points reckoned in its buffer.
  double PlayingRate() const;
  std::size_t TargetFullness(std::uint32_t rate) const;
  void Note(Trouble trouble, const std::string& what);
  std::string Address() const;
  Failure NotConnected() const;
  // The failure `phrase` tells of; the connection is closed.
  Failure Fault(const std::string& phrase);

  EtherDreamTarget target_;
  idn::Axes axes_;
  EtherDreamLink link_;
  std::unique_ptr<EtherDreamTransport> transport_;
  Stream stream_ = Stream::kClosed;
  etherdream::DacStatus status_;  // as the last answer gave it
  double statusAt_ = 0;           // when that answer came
  double lastCommandAt_ = 0;
  std::optional<std::uint32_t> beginRate_;   // of the first point since the stream was prepared
  std::optional<std::uint32_t> streamRate_;  // of the last point sent
  bool markNextPoint_ = false;               // it takes the rate queued for it
  std::optional<double> troubleSince_;       // of F or I answers with no point taken since
  bool ranDry_ = false;  // the stream fell idle by itself while the show was sent
  // The points reckoned to be in the buffer, oldest first, in runs of one rate.
  struct Buffered {
    std::uint32_t rate;
    std::size_t count;
  };
  std::deque<Buffered> buffered_;
  std::vector<std::uint8_t> command_;
  std::vector<std::uint8_t> inbox_;
  bool noted_[kTroubles] = {};
  std::vector<std::string> notes_;
  FrameSchedule schedule_;
  std::vector<OutputPoint> held_;  // the last frame handed over, shown again while one is early
  std::int32_t heldRate_ = 0;
  ItemRateMeter rate_;
  double itemStart_ = 0;
  double heldAtItemStart_ = 0;
};

}  // namespace vmb
