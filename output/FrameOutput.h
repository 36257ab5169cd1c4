#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/Result.h"
#include "ilda/Canvas.h"
#include "output/FrameSchedule.h"
#include "output/PointPacing.h"
#include "show/track/ShowClock.h"

namespace vmb {

// One point as every kind of output is handed it.
struct OutputPoint {
  std::int16_t X = 0;  // the file's own signed coordinates, before any axis option
  std::int16_t Y = 0;
  bool Blanked = false;
  Rgb Color = 0;  // what the preview draws a lit point in: the palette, or the laser colours
                  // when "Show TTL colors in preview" is on
  std::uint8_t ColorIndex = 0;
  std::uint8_t Status = 0;  // the record's status byte, of which the parallel-port boards read bits
};

// One frame of a show item as it is handed to an output.
struct OutputFrame {
  std::span<const OutputPoint> Points;
  int Repeat = 1;                 // how often the frame is shown in a row; 0 shows it not at all
  std::int32_t PointRate = 1000;  // points per second: the item's speed x 1,000, speed 0 as 1
  std::uint8_t FormatCode = 1;    // the section's format: 0 3D, 1 2D (the parallel-port boards
                                  // read their axis flags by it)
  // When its first point is due, in seconds on the show's clock (FrameOutput::BeginPass): the
  // show's time of the frames before it, as the timeline counts it.
  double Due = 0;
};

// What an output may do while it holds a frame for its time: let window events run, and learn
// that a stop was asked for.
class OutputPacing {
 public:
  virtual ~OutputPacing() = default;
  // Lets pending window events run; false once a stop has been asked for.
  virtual bool KeepGoing() = 0;
};

// A laser output that takes the show frame by frame: the parallel-port DACs, a network laser.
// It owns its start, its rest output (the beam dark at the centre, the park) and its end.
class FrameOutput {
 public:
  virtual ~FrameOutput() = default;
  // The laser it plays to, as the output window and the command line name it.
  virtual std::string Name() const = 0;
  // Gets the output ready for a show; a failure says why, and nothing is played.
  virtual Status Begin() = 0;
  // The monotonic clock the output keeps its points' rate by; a show without a music track
  // plays on it.
  virtual MonotonicSeconds Clock() const { return SteadySeconds; }
  // How long the points it holds and has not yet shown take: a pass of a show without music
  // starts when they have played.
  virtual double QueuedSeconds() const { return 0; }
  // A pass of the show starts on `clock`, by which each frame's Due is reckoned (see
  // FrameSchedule), and ends before the clock is let go; frames played outside a pass are due
  // one after the other on the output's own clock.
  virtual void BeginPass(ShowClock& clock) { (void)clock; }
  virtual void EndPass() {}
  // A show item starts, its frames at `pointRate`: called before its first frame.
  virtual void BeginItem(std::int32_t pointRate) { (void)pointRate; }
  // The show item has ended, played out or stopped: the rate its points reached beside the
  // rate asked, from an output that holds its points to the rate by the clock.
  virtual std::optional<ItemRate> EndItem() { return std::nullopt; }
  // Shows `frame`: its points at its rate, Repeat times over, paced as this kind of output
  // needs. A notice (Failure::Notice) says that the frame cannot be played here: the item is
  // noted and the show goes on with the next. Any other failure (a laser that went away) says
  // why; the show then ends as a stop does.
  virtual Status Play(const OutputFrame& frame, OutputPacing& pacing) = 0;
  // How long the frame before the one last played went on showing, beyond its own repeats,
  // while that one was held back for its time; 0 once taken.
  virtual double TakeShownOnSeconds() { return 0; }
  // What the output noted while it played (a buffer that ran dry and was filled again, say),
  // each once; the walk shows them.
  virtual std::vector<std::string> TakeNotes() { return {}; }
  // The points a second at which `frame` goes out: its own rate unless the output keeps a
  // rate of its own.
  virtual double PointsPerSecond(const OutputFrame& frame) const { return frame.PointRate; }
  // Whether the walk lets window events run before each frame and after each item; an output
  // that lets them run while it sends (for each packet it waits on) has no need of it.
  virtual bool PumpsBetweenFrames() const { return true; }
  // The rest output: after the show's end, a stop, Close and the shut-down.
  virtual void Rest() = 0;
  // Ends the output after its rest output: closes a channel, releases a device.
  virtual void End() = 0;
};

}  // namespace vmb
