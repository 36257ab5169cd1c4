#include "output/OutputEngine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/Text.h"
#include "ilda/IldaReader.h"
#include "ilda/IldaRecords.h"
#include "ilda/SectionCursor.h"
#include "output/Calibration.h"
#include "output/DacPoint.h"
#include "output/HeldBeam.h"
#include "output/ParallelPortOutput.h"
#include "output/Registers.h"

namespace vmb {
namespace {

// Sections of 32,768 points or more hold a negative count as a signed 16-bit number.
constexpr std::uint16_t kFirstTooManyPoints = 32768;

// The event pump of one pass, which remembers whether it ran; also the pacing that an output
// holds its frames by.
class PassPump : public OutputPacing {
 public:
  PassPump(EventPump& pump, const OutputState& output) : pump_(pump), output_(output) {}
  void Run() {
    pump_.DoEvents();
    ran_ = true;
  }
  bool KeepGoing() override {
    Run();
    return !StopAsked(output_);
  }
  bool Ran() const { return ran_; }
  void Reset() { ran_ = false; }

 private:
  EventPump& pump_;
  const OutputState& output_;
  bool ran_ = false;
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

// One frame's points as every output is handed them, read once for all its repeats into a
// buffer that serves the whole run.
class FramePoints {
 public:
  explicit FramePoints(const Palette* colors) : colors_(colors) {
    points_.reserve(kMostFramePoints);
  }
  std::span<const OutputPoint> Read(SectionCursor& section) {
    const auto records = section.ReadRecords();
    const std::size_t recordSize = std::size_t(section.RecordSize());
    const std::uint8_t format = section.Format();
    points_.resize(section.Points());
    bool zeroRecord = false;
    for (std::size_t k = 0; k < points_.size(); ++k) {
      const IldaPoint p = DecodePoint(records.data() + k * recordSize, format);
      zeroRecord |= (p.XHigh | p.XLow | p.YHigh | p.YLow | p.Status | p.ColorIndex) == 0;
      points_[k] = {std::int16_t(std::uint16_t(p.XHigh << 8 | p.XLow)),
                    std::int16_t(std::uint16_t(p.YHigh << 8 | p.YLow)),
                    IsBlanked(p.Status),
                    colors_ != nullptr ? colors_->PreviewPalette[p.ColorIndex] : Rgb(0),
                    p.ColorIndex,
                    p.Status};
    }
    // Records past the end of a file cut short while it plays read as zeros, that is as lit
    // points at the centre: they go out blanked. Only a frame with a record of zeros can hold
    // such records, so only then is the file's size asked for.
    cutShort_ = zeroRecord && BlankPointsFrom(section.RecordsStillHeld());
    return points_;
  }
  // Whether the last frame read was cut short by the end of its file.
  bool CutShort() const { return cutShort_; }

 private:
  // Blanks the points from `first` on; false when there are none.
  bool BlankPointsFrom(std::int64_t first) {
    if (first >= std::int64_t(points_.size())) return false;
    for (std::size_t k = std::size_t(first); k < points_.size(); ++k) {
      points_[k].Blanked = true;
      points_[k].Status |= kBlankingBit;
    }
    return true;
  }

  const Palette* colors_;
  std::vector<OutputPoint> points_;
  bool cutShort_ = false;
};

// Follows the lit beam through the show and notes each item whose beam stands still too long,
// once in the whole run.
class HeldBeamNotes {
 public:
  void BeginItem() { watch_.BeginItem(); }
  // Frame `frame` of item `item` has been played.
  void Follow(OutputView& view, int item, std::int64_t frame, const OutputFrame& played,
              double pointsPerSecond) {
    Note(view, item, frame, watch_.Follow(played.Points, played.Repeat, pointsPerSecond));
    item_ = item;
    frame_ = frame;
  }
  // The frame last played went on showing for `seconds` while the next was held back.
  void ShownOn(OutputView& view, double seconds) {
    if (item_ > 0) Note(view, item_, frame_, watch_.ShownOn(seconds));
  }

 private:
  void Note(OutputView& view, int item, std::int64_t frame, double held) {
    if (held <= kMostHeldSeconds || noted_[std::size_t(item)]) return;
    noted_[std::size_t(item)] = true;
    view.Warn("Item" + SignedText(item) + ", frame" + SignedText(frame) +
              " holds a lit point still for " + Milliseconds(held) +
              ", longer than 5 ms: a risk for the eyes of the audience and for the projector.");
  }
  static std::string Milliseconds(double seconds) {
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), seconds * 1000,
                                       std::chars_format::fixed, 2);
    return std::string(text.data(), written.ptr) + " ms";
  }

  HeldBeamWatch watch_;
  std::array<bool, kShowSlots> noted_{};
  int item_ = 0;  // of the frame last played, none yet
  std::int64_t frame_ = 0;
};

// One walk of the show to an output.
struct Walk {
  const ShowWalk& s;
  FrameOutput& output;
  PassPump& pump;
  FramePoints& frame;
  HeldBeamNotes& held;
  Status failure;  // the output's failure, with which the show ends as a stop ends it
  // When the next frame is due on the pass's clock: the show's time of the frames before it.
  double due = 0;
  bool cutOff = false;  // the item was noted and left at a frame
};

// The rate of an item's points: its speed in thousands a second, a speed of 0 as 1.
std::int32_t PointRateOf(std::uint8_t speed) {
  return std::int32_t(std::max<int>(speed, 1)) * 1000;
}

// A speed factor as the shortest text that reads back as it.
std::string FactorText(float factor) {
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), factor);
  return std::string(text.data(), written.ptr);
}

// Plays the marked frames of show item `i` from `reader`; false once the show is to end.
bool PlayFrames(Walk& w, int i, IldaReader& reader) {
  const ShowItem& item = w.s.show.ShowItems[std::size_t(i)];
  OutputView& view = w.s.view;
  const std::int64_t frames = MarkedFrames(item);
  const bool pumps = w.output.PumpsBetweenFrames();
  SectionCursor section(reader, item.FirstFrameOffset);
  for (std::int64_t f = 1; f <= frames; ++f, section.Next()) {
    if (StopAsked(w.s.output)) return false;
    if (pumps) w.pump.Run();
    const std::uint16_t n = section.Points();
    if (n < 1) return true;
    if (n >= kFirstTooManyPoints) {
      view.Note(ItemNote(i, "frame" + SignedText(f) + " announces " + std::to_string(n) +
                                " points; at most 32767 points a frame are played."));
      w.pump.Run();
      w.cutOff = true;
      return true;
    }
    view.SetFramesText("Frame" + SignedText(f) + "/" + SignedText(frames));
    view.SetPointsText("Points" + SignedText(n));
    if (section.RecordSize() > 0) {
      const OutputFrame frame{w.frame.Read(section), item.FrameRepeat, PointRateOf(item.Speed),
                              section.Format(), w.due};
      if (w.frame.CutShort())
        view.Warn("Item" + SignedText(i) + ": its file was cut short while it played; frame" +
                  SignedText(f) + " went out blanked where the file no longer holds its points.");
      const Status played = w.output.Play(frame, w.pump);
      w.held.ShownOn(view, w.output.TakeShownOnSeconds());
      for (const std::string& note : w.output.TakeNotes()) view.Note(note);
      if (!played && played.failure().kind == Failure::Kind::Notice) {
        view.Note(ItemNote(i, played.message()));
        w.pump.Run();
        w.cutOff = true;
        return true;
      }
      if (!played) {
        view.Note(played.message());
        w.failure = played;
        return false;
      }
      w.held.Follow(view, i, f, frame, w.output.PointsPerSecond(frame));
      // A frame the output could not play took none of the show's time.
      w.due += FrameSeconds(frame);
    }
    if (StopAsked(w.s.output)) return false;
  }
  if (pumps) w.pump.Run();
  return true;
}

// Plays show item `i`, and gives the rate it reached; false once the show is to end.
bool PlayItem(Walk& w, int i) {
  const ShowItem& item = w.s.show.ShowItems[std::size_t(i)];
  OutputView& view = w.s.view;
  IldaReader reader;
  const Status opened = reader.Open(item.Path());
  const std::optional<std::string> problem =
      opened ? MarkedFramesProblem(reader, item) : opened.message();
  // In a show set to music an item that cannot be played, wholly or from a frame on, keeps its
  // time as the timeline gives it, so that the items after it stay with the track; the laser
  // goes on showing the frame before meanwhile. Without music the next item follows at once,
  // and no frame is held on for the gap.
  const double start = w.due;
  const auto keepItsTime = [&] {
    if (w.s.show.Track) w.due = std::max(w.due, start + double(item.Duration));
  };
  if (problem) {
    view.Note(ItemNote(i, *problem));
    w.pump.Run();
    keepItsTime();
    return true;
  }
  w.output.BeginItem(PointRateOf(item.Speed));
  w.held.BeginItem();
  w.cutOff = false;
  const bool going = PlayFrames(w, i, reader);
  if (w.cutOff) keepItsTime();
  if (const std::optional<ItemRate> rate = w.output.EndItem()) {
    view.ShowItemRate(i, *rate);
    if (rate->outOfReach) view.Warn(OutOfReachNote(i, *rate));
  }
  return going;
}

// One pass over the show; false once the show is to end.
bool PlayPass(Walk& w, int pass) {
  const int count = ShowEntries(w.s.show);
  for (int i = 1; i <= count; ++i) {
    w.s.view.SetItem(pass, i, count);
    if (!PlayItem(w, i)) return false;
  }
  return true;
}

// One pass over the show on a show clock started for it (and with it the music track), which
// ends with the pass, however it ends; false once the show is to end.
bool PlayPassOnItsClock(Walk& w, int pass) {
  std::unique_ptr<ShowClock> clock = w.s.startClock ? w.s.startClock() : nullptr;
  if (!clock) clock = std::make_unique<SteadyShowClock>(w.output.Clock(), w.output.QueuedSeconds());
  w.output.BeginPass(*clock);
  w.due = 0;
  const bool going = PlayPass(w, pass);
  w.output.EndPass();
  return going;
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
  return Failure{"The speed factor in " + std::string(kDacSettingsFileName) + ", " +
                 FactorText(factor) + ", " + why +
                 ". Output does not start until the scan speed is calibrated again (Calibrate "
                 "in System, DAC, or vmb calibrate --save)."};
}

Status CheckCalibrated(const DacSettings& dac) {
  if (!HasCalibration(dac.DacType) || !(dac.SpeedFactor <= 0)) return {};
  return Failure{"The scan speed is not calibrated: the speed factor in " +
                 std::string(kDacSettingsFileName) + " is " + FactorText(dac.SpeedFactor) +
                 ", with which output would drive the scanners as fast as the port goes. Output "
                 "does not start until it is: press Calibrate in System, DAC and then OK, or run "
                 "vmb calibrate --save."};
}

PacingCheck CheckPacing(const DacSettings& dac, bool traced) {
  if (const Status paced = CheckSpeedFactor(dac); !paced) return {paced};
  if (traced) return {};
  const Status calibrated = CheckCalibrated(dac);
  return {calibrated, !calibrated};
}

Status OutputShowTo(const ShowWalk& s, FrameOutput& output) {
  PassPump pump(s.pump, s.output);
  FramePoints frame(s.colors);
  HeldBeamNotes held;
  Walk w{s, output, pump, frame, held, {}};
  const Status begun = output.Begin();
  if (!begun) s.view.Note(begun.message());
  bool again = begun.ok();
  for (int pass = 1; again; ++pass) {
    pump.Reset();
    again = PlayPassOnItsClock(w, pass);
    // A looping pass that let no events run (a PWM show that sends nothing) would repeat
    // without end, since neither Stop nor "Loop output" could reach the engine: it lets them
    // run once.
    if (again && s.view.LoopTicked() && !pump.Ran()) pump.Run();
    again = again && s.view.LoopTicked() && !StopAsked(s.output);
  }
  s.view.SetPlayStopCaption("PLAY");
  s.output.OutputStop = 0;
  if (begun) output.Rest();
  output.End();
  return begun ? w.failure : begun;
}

namespace {

bool OutputShowOfType(const OutputSession& session, std::int16_t type) {
  const std::unique_ptr<FrameOutput> output = MakeParallelPortOutput(session, type);
  if (!output) return false;
  // The parallel-port engines neither fail to begin nor fail while they send.
  (void)OutputShowTo(
      {session.show, nullptr, session.output, session.view, session.pump, session.startClock},
      *output);
  return true;
}

}  // namespace

void OutputShowNormDac08(const OutputSession& session) {
  OutputShowOfType(session, NormDac08);
}

void OutputShowDac0832(const OutputSession& session) {
  OutputShowOfType(session, Dac0832);
}

void OutputShowPwm(const OutputSession& session) {
  OutputShowOfType(session, LaserControllerPwm);
}

bool OutputShow(const OutputSession& session) {
  return OutputShowOfType(session, session.dac.DacType);
}

}  // namespace vmb
