#include "output/ParallelPortOutput.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "output/DacPoint.h"
#include "output/PointPacing.h"
#include "output/Registers.h"

namespace vmb {
namespace {

// Each engine turns a frame's points into what it sends once per frame read (Prepare), so that
// every repeat of the frame only sends them (Send), a run of them at a time, each point with
// the wait count it is given.

class NormDac08Engine {
 public:
  static constexpr bool kPumpsPerFrame = true;
  static constexpr bool kPwm = false;
  static constexpr const char* kName = "Norm DAC 08";
  using Point = ControlPoint;
  explicit NormDac08Engine(const OutputSession& session) : session_(session) {}
  void Begin() {}
  Point Prepare(const DacPoint& p) const {
    return NormDac08Point(p.x, p.y, p.blanked ? kControlBlank : kControlLit);
  }
  void Send(std::span<const Point> points, std::int32_t delay, OutputPacing&) {
    session_.drivers.SendPointsNormDac08(points, delay);
  }
  void Rest() {
    session_.drivers.SendPointNormDac08(kCentre, kCentre, kControlBlank, session_.dac.PointDelay);
  }

 private:
  const OutputSession& session_;
};

class Dac0832Engine {
 public:
  static constexpr bool kPumpsPerFrame = true;
  static constexpr bool kPwm = false;
  static constexpr const char* kName = "DAC0832";
  using Point = ColourPoint;
  explicit Dac0832Engine(const OutputSession& session) : session_(session) {}
  void Begin() {}
  Point Prepare(const DacPoint& p) const {
    return {p.x, p.y, LaserColorByte(session_.ttl, p.colorIndex, p.status)};
  }
  void Send(std::span<const Point> points, std::int32_t delay, OutputPacing&) {
    session_.drivers.SendPointsDac0832(points, delay);
  }
  void Rest() {
    session_.drivers.SendPointDac0832(kCentre, kCentre, kZDark, session_.dac.PointDelay);
  }

 private:
  const OutputSession& session_;
};

class PwmEngine {
 public:
  static constexpr bool kPumpsPerFrame = false;
  static constexpr bool kPwm = true;
  static constexpr const char* kName = "Laser Controller PWM";
  using Point = ColourPoint;
  PwmEngine(const OutputSession& session, MonotonicSeconds clock)
      : session_(session), clock_(std::move(clock)) {}

  void Begin() {
    session_.pump.DoEvents();
    session_.output.ScanRate = session_.view.ScanRateSlider();
    session_.output.PacketCount = 0;
  }

  Point Prepare(const DacPoint& p) const {
    return {p.x, p.y, LaserColorByte(session_.ttl, p.colorIndex, p.status)};
  }

  void Send(std::span<const Point> points, std::int32_t, OutputPacing& pacing) {
    for (const Point& p : points) SendPacket(p, pacing);
  }

  // The rate of a show item is measured on the clock while the ready bit paces the packets:
  // not in a trace, whose port answers at once.
  void BeginItem() {
    measuring_ = session_.drivers.Spins();
    rate_.BeginItem(AskedOf(session_.output.ScanRate));
  }
  // The packets a second the item's packets reached, from its first to its end, beside those
  // its scan rate asks: the whole part of the packets a second of each scan rate the slider
  // set during the item, weighted by the time it was set, as the scan-rate label gives them.
  // A scan-rate packet takes a point's place, so each packet is one of the frame's points.
  std::optional<ItemRate> EndItem() {
    if (!measuring_ || !rate_.Measured()) return std::nullopt;
    const double now = clock_();
    std::optional<ItemRate> rate = rate_.End(now);
    const double seconds = now - start_;
    const double asked = askedPackets_ + PacketsSince(now);
    rate->asked = seconds > 0 ? AskedOf(asked / seconds) : AskedOf(scanRate_);
    return rate;
  }

  // The last block is filled up to 150 packets, without waiting; the laser is not parked.
  void Rest() {
    OutputState& output = session_.output;
    if (output.PacketCount <= 0) return;
    while (output.PacketCount < kPwmBlockPackets) {
      WritePacket(kPwmFiller, kPwmFiller, kPwmFiller);
      ++output.PacketCount;
    }
  }

 private:
  // One packet: the point, or in its place every 150th packet the scan rate; then the wait for
  // the controller's ready bit, which paces it.
  void SendPacket(const Point& p, OutputPacing& pacing) {
    OutputState& output = session_.output;
    if (measuring_) FollowScanRate();
    if (output.PacketCount >= kPwmBlockPackets - 1) {
      WritePacket(output.ScanRate, output.ScanRate, output.ScanRate);
      output.PacketCount = 0;
    } else {
      WritePacket(p.x, p.y, p.z);
      ++output.PacketCount;
    }
    // Packets sent on after a stop, unwaited, did not go out at the scan rate.
    if (WaitUntilReady(pacing)) rate_.Count(1);
  }

  void WritePacket(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const auto base = std::uint16_t(session_.dac.BaseAddress);
    for (const std::uint8_t byte : {a, b, c})
      session_.port.SetPortVal(EppDataRegister(base), byte, 1);
  }

  // Window events run before each look at the ready bit; a stop asked for ends the wait.
  // Whether the controller was ready.
  bool WaitUntilReady(OutputPacing& pacing) {
    for (;;) {
      const bool going = pacing.KeepGoing();
      std::uint32_t status = 0;
      session_.port.GetPortVal(StatusRegister(std::uint16_t(session_.dac.BaseAddress)), status, 1);
      if ((status & kReadyBit) != 0) return true;
      if (!going) return false;
    }
  }

  static std::int32_t AskedOf(double packetsPerSecond) {
    return std::int32_t(std::floor(packetsPerSecond));
  }
  static std::int32_t AskedOf(std::uint8_t scanRate) {
    return AskedOf(PwmPacketsPerSecond(scanRate));
  }
  // The packets the scan rate in force asked for since it was set.
  double PacketsSince(double now) const {
    return (now - scanRateSince_) * PwmPacketsPerSecond(scanRate_);
  }
  // Before each packet: the item's first starts the clock, and a scan rate the slider changed
  // closes the time of the one before.
  void FollowScanRate() {
    const std::uint8_t scanRate = session_.output.ScanRate;
    if (!rate_.Measured()) {
      start_ = scanRateSince_ = clock_();
      rate_.Start(start_);
      askedPackets_ = 0;
      scanRate_ = scanRate;
    } else if (scanRate != scanRate_) {
      const double now = clock_();
      askedPackets_ += PacketsSince(now);
      scanRateSince_ = now;
      scanRate_ = scanRate;
    }
  }

  const OutputSession& session_;
  MonotonicSeconds clock_;
  // Of the item being played.
  bool measuring_ = false;
  ItemRateMeter rate_;
  double start_ = 0;
  std::uint8_t scanRate_ = 0;  // the scan rate in force, set at scanRateSince_
  double scanRateSince_ = 0;
  double askedPackets_ = 0;  // what the scan rates before it asked for
};

// An engine as a frame-level output: each frame's points are prepared once into a buffer that
// serves the whole run, and every repeat of the frame only sends them. The boards that wait by
// counts are held to the item's rate by the clock while they spin; in a trace every point
// waits the formula's count.
template <typename Engine>
class EngineOutput : public FrameOutput {
 public:
  EngineOutput(const OutputSession& session, MonotonicSeconds clock)
      : session_(session), engine_(MakeEngine(session, std::move(clock))) {
    points_.reserve(kMostFramePoints);
  }

  std::string Name() const override {
    const std::optional<std::string> port =
        session_.port.RealPortAt(std::uint16_t(session_.dac.BaseAddress));
    return std::string(Engine::kName) + " on " + port.value_or("the built-in virtual DAC");
  }
  Status Begin() override {
    engine_.Begin();
    return {};
  }
  // The item's busy-wait: its speed is its rate in thousands of points a second.
  void BeginItem(std::int32_t pointRate) override {
    session_.dac.PointDelay =
        ItemPointDelay(std::uint8_t(pointRate / 1000), session_.dac.SpeedFactor);
    const bool paced = !Engine::kPwm && session_.drivers.Spins();
    pacing_.BeginItem(pointRate, session_.dac.PointDelay,
                      paced ? CountSecondsOf(session_.dac.SpeedFactor) : 0);
    if constexpr (Engine::kPwm) engine_.BeginItem();
  }
  // The PWM controller's rate is its packets' on its ready bit, the boards' their pacing's.
  std::optional<ItemRate> EndItem() override {
    if constexpr (Engine::kPwm) return engine_.EndItem();
    if (!pacing_.Measured()) return std::nullopt;
    return pacing_.EndItem();
  }
  void BeginPass(ShowClock& clock) override {
    schedule_.BeginPass(clock);
    pacing_.Follow(&clock);
  }
  void EndPass() override {
    pacing_.Follow(nullptr);
    schedule_.EndPass();
  }
  // A board held to the rate by the clock also keeps its frames in step with the show's clock:
  // the pacing makes up lateness and earliness of up to kMostMadeUpSeconds within its speed-up;
  // beyond that, while a frame is early the frame before is sent once more for each of its
  // scans that fits, and repeats whose time has passed are left out.
  Status Play(const OutputFrame& frame, OutputPacing& pacing) override {
    // A frame shown no times is not prepared either: a hold sends the frame shown before.
    if (frame.Repeat <= 0) return {};
    const bool follows = pacing_.Paced() && schedule_.InPass();
    const FrameSlot slot = follows ? schedule_.Take(frame) : FrameSlot{};
    if (follows && !HoldBack(slot.due, frame.PointRate, pacing)) return {};
    const Axes axes = AxesOf(session_.dac, frame.FormatCode, Engine::kPwm);
    points_.resize(frame.Points.size());
    for (std::size_t k = 0; k < points_.size(); ++k)
      points_[k] = engine_.Prepare(ToDacPoint(frame.Points[k], axes));
    pacing_.BeginFrame(std::int64_t(points_.size()) * frame.Repeat);
    for (int repeat = 0; repeat < frame.Repeat; ++repeat) {
      if (follows) {
        repeat = std::max(repeat, slot.Passed(schedule_.Now()));
        pacing_.DueAt(slot.due + repeat * slot.scan);
      }
      if (repeat < frame.Repeat) SendPoints(pacing);
    }
    pacing_.EndFrame();
    return {};
  }
  double TakeShownOnSeconds() override { return schedule_.TakeShownOnSeconds(); }
  // The PWM controller takes its points at its scan rate, the boards at the item's.
  double PointsPerSecond(const OutputFrame& frame) const override {
    if constexpr (Engine::kPwm) return PwmPacketsPerSecond(session_.output.ScanRate);
    return frame.PointRate;
  }
  bool PumpsBetweenFrames() const override { return Engine::kPumpsPerFrame; }
  void Rest() override { engine_.Rest(); }
  void End() override {}

 private:
  // The PWM controller reads its item's rate on the clock; the boards' pacing has its own.
  static Engine MakeEngine(const OutputSession& session, MonotonicSeconds clock) {
    if constexpr (Engine::kPwm)
      return Engine(session, std::move(clock));
    else
      return Engine(session);
  }

  // Sends the prepared points once, each block with the wait the pacing gives it.
  void SendPoints(OutputPacing& pacing) {
    const auto block = std::size_t(pacing_.BlockPoints());
    for (std::size_t from = 0; from < points_.size(); from += block) {
      const std::size_t to = std::min(points_.size(), from + block);
      const std::int32_t delay = pacing_.Delay(std::int64_t(to - from));
      engine_.Send(std::span(points_).subspan(from, to - from), delay, pacing);
    }
  }
  // Sends the frame before (still prepared) once more while a frame due at `due`, at
  // `pointRate`, is early by one of its scans beyond what the pacing makes up; false once a stop
  // is asked for.
  bool HoldBack(double due, std::int32_t pointRate, OutputPacing& pacing) {
    const double scan = double(points_.size()) / std::max(pointRate, std::int32_t(1));
    for (double now = schedule_.Now();
         !points_.empty() && due - now >= scan + PointPacing::kMostMadeUpSeconds;
         now = schedule_.Now()) {
      if (!pacing.KeepGoing()) return false;
      pacing_.BeginFrame(std::int64_t(points_.size()));
      pacing_.DueAt(now);
      SendPoints(pacing);
      pacing_.EndFrame();
      schedule_.SentAgain(scan);
    }
    return true;
  }

  const OutputSession& session_;
  Engine engine_;
  PointPacing pacing_;
  FrameSchedule schedule_{SteadySeconds};
  std::vector<typename Engine::Point> points_;
};

}  // namespace

std::unique_ptr<FrameOutput> MakeParallelPortOutput(const OutputSession& session,
                                                    std::int16_t dacType, MonotonicSeconds clock) {
  switch (dacType) {
    case NormDac08:
      return std::make_unique<EngineOutput<NormDac08Engine>>(session, std::move(clock));
    case Dac0832:
      return std::make_unique<EngineOutput<Dac0832Engine>>(session, std::move(clock));
    case LaserControllerPwm:
      return std::make_unique<EngineOutput<PwmEngine>>(session, std::move(clock));
  }
  return nullptr;
}

std::unique_ptr<FrameOutput> MakeParallelPortOutput(const OutputSession& session) {
  return MakeParallelPortOutput(session, session.dac.DacType);
}

}  // namespace vmb
