#include "output/OutputEngine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "base/Text.h"
#include "ilda/IldaReader.h"
#include "ilda/IldaRecords.h"
#include "ilda/SectionCursor.h"
#include "output/Calibration.h"
#include "output/DacPoint.h"
#include "output/Registers.h"

namespace vmb {
namespace {

// Sections of 32,768 points or more hold a negative count as a signed 16-bit number.
constexpr std::uint16_t kFirstTooManyPoints = 32768;

// The event pump of one pass, which remembers whether it ran.
class PassPump {
 public:
  explicit PassPump(EventPump& pump) : pump_(pump) {}
  void Run() {
    pump_.DoEvents();
    ran_ = true;
  }
  bool Ran() const { return ran_; }
  void Reset() { ran_ = false; }

 private:
  EventPump& pump_;
  bool ran_ = false;
};

// Each engine turns a frame's points into what it sends once per frame read (Prepare), so that
// every repeat of the frame only sends them (Send).

// A Norm DAC 08 point: the two channels and the control byte.
struct ControlPoint {
  std::uint8_t x, y, control;
};
// A point of the boards with colour lines: the two channels and the colour byte.
struct ColourPoint {
  std::uint8_t x, y, z;
};

class NormDac08Engine {
 public:
  static constexpr bool kPumpsPerFrame = true;
  static constexpr bool kPwm = false;
  using Point = ControlPoint;
  NormDac08Engine(const OutputSession& session, PassPump&) : session_(session) {}
  void Begin() {}
  Point Prepare(const DacPoint& p) const {
    return {p.x, p.y, p.blanked ? kControlBlank : kControlLit};
  }
  void Send(const Point& p) {
    session_.drivers.SendPointNormDac08(p.x, p.y, p.control, session_.dac.PointDelay);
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
  using Point = ColourPoint;
  Dac0832Engine(const OutputSession& session, PassPump&) : session_(session) {}
  void Begin() {}
  Point Prepare(const DacPoint& p) const {
    return {p.x, p.y, LaserColorByte(session_.ttl, p.colorIndex, p.status)};
  }
  void Send(const Point& p) {
    session_.drivers.SendPointDac0832(p.x, p.y, p.z, session_.dac.PointDelay);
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
  using Point = ColourPoint;
  PwmEngine(const OutputSession& session, PassPump& pump) : session_(session), pump_(pump) {}

  void Begin() {
    pump_.Run();
    session_.output.ScanRate = session_.view.ScanRateSlider();
    session_.output.PacketCount = 0;
  }

  Point Prepare(const DacPoint& p) const {
    return {p.x, p.y, LaserColorByte(session_.ttl, p.colorIndex, p.status)};
  }

  // One packet: the point, or in its place every 150th packet the scan rate; then the wait for
  // the controller's ready bit.
  void Send(const Point& p) {
    OutputState& output = session_.output;
    if (output.PacketCount >= kPwmBlockPackets - 1) {
      WritePacket(output.ScanRate, output.ScanRate, output.ScanRate);
      output.PacketCount = 0;
    } else {
      WritePacket(p.x, p.y, p.z);
      ++output.PacketCount;
    }
    WaitUntilReady();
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
  void WritePacket(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const auto base = std::uint16_t(session_.dac.BaseAddress);
    for (const std::uint8_t byte : {a, b, c})
      session_.port.SetPortVal(EppDataRegister(base), byte, 1);
  }

  void WaitUntilReady() {
    do {
      pump_.Run();
      std::uint32_t status = 0;
      session_.port.GetPortVal(StatusRegister(std::uint16_t(session_.dac.BaseAddress)), status, 1);
      if ((status & kReadyBit) != 0) return;
    } while (!StopAsked(session_.output));
  }

  const OutputSession& session_;
  PassPump& pump_;
};

std::string ItemNote(int item, const std::string& why) {
  return "Item" + SignedText(item) + " was not played: " + why;
}

std::string FramesBeyondTheFile(const ShowItem& item, std::int64_t frame) {
  return "the entry claims frames " + std::to_string(item.FirstFrame) + " to " +
         std::to_string(item.LastFrame) + ", but the file ends before frame " +
         std::to_string(frame) + ".";
}

// Why the item's marked frames cannot be played, if they cannot: the walk that output makes
// over them meets a header that is not ILDA's (a file that is not ILDA, or one changed since
// the entry was made), or the file ends before the last of them. An empty frame ends the
// item as output does; an end section that closes the file before the last marked frame
// leaves frames the file does not have.
std::optional<std::string> MarkedFramesProblem(IldaReader& reader, const ShowItem& item) {
  SectionCursor section(reader, item.FirstFrameOffset);
  for (std::int64_t frame = item.FirstFrame; frame <= item.LastFrame; ++frame, section.Next()) {
    if (!section.HeaderInData()) return FramesBeyondTheFile(item, frame);
    if (section.Check() == HeaderCheck::BadSignature)
      return HeaderCheckMessage(section.Header()) + " (frame " + std::to_string(frame) +
             " at byte position " + std::to_string(section.Position()) + ")";
    const std::uint16_t n = section.Points();
    if (n < 1) {
      if (section.NextPosition() - 1 >= section.Size()) return FramesBeyondTheFile(item, frame);
      return std::nullopt;
    }
    // Such a frame is noted when it is reached.
    if (n >= kFirstTooManyPoints) return std::nullopt;
    if (!section.SectionInData()) return FramesBeyondTheFile(item, frame);
  }
  return std::nullopt;
}

// One frame's points as the engine sends them, read and prepared once for all its repeats into
// a buffer that serves the whole run.
template <typename Engine>
class FramePoints {
 public:
  using Point = typename Engine::Point;
  FramePoints() { points_.reserve(kFirstTooManyPoints); }
  std::span<const Point> Read(SectionCursor& section, const Axes& axes, const Engine& engine) {
    const auto records = section.ReadRecords();
    const std::size_t recordSize = std::size_t(section.RecordSize());
    const std::uint8_t format = section.Format();
    points_.resize(section.Points());
    for (std::size_t k = 0; k < points_.size(); ++k)
      points_[k] =
          engine.Prepare(ToDacPoint(DecodePoint(records.data() + k * recordSize, format), axes));
    return points_;
  }

 private:
  std::vector<Point> points_;
};

// Plays the marked frames of show item `i`; false once a stop was asked for.
template <typename Engine>
bool PlayItem(const OutputSession& s, Engine& engine, PassPump& pump, FramePoints<Engine>& frame,
              int i) {
  const ShowItem& item = s.show.ShowItems[std::size_t(i)];
  IldaReader reader;
  const Status opened = reader.Open(item.Path());
  const std::optional<std::string> problem =
      opened ? MarkedFramesProblem(reader, item) : opened.message();
  if (problem) {
    s.view.Note(ItemNote(i, *problem));
    pump.Run();
    return true;
  }
  const std::int64_t frames = std::int64_t(item.LastFrame) - item.FirstFrame + 1;
  s.dac.PointDelay = ItemPointDelay(item.Speed, s.dac.SpeedFactor);
  SectionCursor section(reader, item.FirstFrameOffset);
  for (std::int64_t f = 1; f <= frames; ++f, section.Next()) {
    if (StopAsked(s.output)) return false;
    if (Engine::kPumpsPerFrame) pump.Run();
    const std::uint16_t n = section.Points();
    if (n < 1) return true;
    if (n >= kFirstTooManyPoints) {
      s.view.Note(ItemNote(i, "frame" + SignedText(f) + " announces " + std::to_string(n) +
                                  " points; at most 32767 points a frame are played."));
      pump.Run();
      return true;
    }
    s.view.SetFramesText("Frame" + SignedText(f) + "/" + SignedText(frames));
    s.view.SetPointsText("Points" + SignedText(n));
    if (section.RecordSize() > 0) {
      const std::span<const typename Engine::Point> points =
          frame.Read(section, AxesOf(s.dac, section.Format(), Engine::kPwm), engine);
      for (int repeat = 0; repeat < item.FrameRepeat; ++repeat)
        for (const auto& point : points) engine.Send(point);
    }
    if (StopAsked(s.output)) return false;
  }
  if (Engine::kPumpsPerFrame) pump.Run();
  return true;
}

// One pass over the show; false once a stop was asked for.
template <typename Engine>
bool PlayPass(const OutputSession& s, Engine& engine, PassPump& pump, FramePoints<Engine>& frame) {
  const int count = std::clamp<int>(s.show.ShowCount, 0, kMaxShowCount);
  for (int i = 1; i <= count; ++i) {
    s.view.SetFileNumberText(SignedText(i) + "/" + SignedText(count));
    if (!PlayItem(s, engine, pump, frame, i)) return false;
  }
  return true;
}

template <typename Engine>
void Run(const OutputSession& s) {
  PassPump pump(s.pump);
  Engine engine(s, pump);
  FramePoints<Engine> frame;
  engine.Begin();
  for (bool again = true; again;) {
    pump.Reset();
    again = PlayPass(s, engine, pump, frame);
    // A looping pass that let no events run (a PWM show that sends nothing) would repeat
    // without end, since neither Stop nor "Loop output" could reach the engine: it lets them
    // run once.
    if (again && s.view.LoopTicked() && !pump.Ran()) pump.Run();
    again = again && s.view.LoopTicked() && !StopAsked(s.output);
  }
  s.view.SetPlayStopCaption("PLAY");
  s.output.OutputStop = 0;
  engine.Rest();
}

}  // namespace

std::int32_t ItemPointDelay(std::uint8_t speed, float speedFactor) {
  const double delay = 30.0 / std::max<int>(speed, 1) * double(speedFactor) * 1000.0;
  if (std::isnan(delay)) return 0;
  constexpr double kLeast = std::numeric_limits<std::int32_t>::min();
  constexpr double kMost = std::numeric_limits<std::int32_t>::max();
  return std::int32_t(std::clamp(std::nearbyint(delay), kLeast, kMost));
}

Status CheckSpeedFactor(const DacSettings& dac) {
  if (!HasCalibration(dac.DacType)) return {};
  const float factor = dac.SpeedFactor;
  std::string why;
  if (!std::isfinite(factor))
    why = "is not a finite number";
  else if (ItemPointDelay(1, factor) > kMostPointDelay)
    why = "would make every point wait longer than a second at speed 1";
  else
    return {};
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), factor);
  return Failure{"The speed factor in " + std::string(kDacSettingsFileName) + ", " +
                 std::string(text.data(), written.ptr) + ", " + why +
                 ". Output does not start until the scan speed is calibrated again (Calibrate "
                 "in System, DAC, or vmb calibrate --save)."};
}

void OutputShowNormDac08(const OutputSession& session) {
  Run<NormDac08Engine>(session);
}

void OutputShowDac0832(const OutputSession& session) {
  Run<Dac0832Engine>(session);
}

void OutputShowPwm(const OutputSession& session) {
  Run<PwmEngine>(session);
}

bool OutputShow(const OutputSession& session) {
  switch (session.dac.DacType) {
    case NormDac08:
      OutputShowNormDac08(session);
      return true;
    case Dac0832:
      OutputShowDac0832(session);
      return true;
    case LaserControllerPwm:
      OutputShowPwm(session);
      return true;
  }
  return false;
}

}  // namespace vmb
