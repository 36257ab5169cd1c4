#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/Clock.h"
#include "base/EventPump.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/Text.h"
#include "output/DacSettings.h"
#include "output/PointDrivers.h"
#include "output/TtlTable.h"

namespace vmb {

// calibrate.dat in the program's folder: an ILDA file whose first section is the test pattern.
inline constexpr const char* kCalibrationFileName = "calibrate.dat";
inline constexpr int kCalibrationPasses = 100;
// The processor is kept busy this long, with nothing sent, before the passes are timed.
inline constexpr double kCalibrationWarmUpSeconds = 0.2;
// What the waits of 2,000 counts take beyond those of 1,000 over the passes, at least, so that
// a machine's timing jitter of a millisecond is a fifth of a per cent of it: each pass sends
// the pattern as often as that needs.
inline constexpr double kCalibrationSpanSeconds = 0.5;
inline constexpr int kMostCalibrationRepeats = 10000;

// What a calibration measured.
struct Calibration {
  std::int32_t CalibrationRate = 0;  // points per second at a PointDelay of 1000
  float SpeedFactor = 0;
  std::int32_t PointDelay = 0;
};

// The rate, factor and delay of `points` points sent at a wait of 1,000 counts in `at1000`
// seconds and as many at 2,000 counts in `at2000`: the points per second that 1,000 counts
// alone give, points / (at2000 - at1000), whole part. What a point costs besides its wait (its
// port writes, its conversion) is in both times and drops out, so that a delay derived from the
// rate waits the time it is meant to. at2000 must be above at1000.
Calibration CalibrationOf(std::int64_t points, double at1000, double at2000);

// "speed= 5000 delayfactor=0.17": the rate with a blank for its sign, the factor in the
// user's number format.
std::string CalibrationMessage(const Calibration& calibration, const DecimalFormat& format);

// What a calibration works with, owned elsewhere.
struct CalibrationSession {
  std::filesystem::path appDir;
  DacSettings& dac;  // SpeedFactor and PointDelay take the result
  const TtlSettings& ttl;
  PointDrivers& drivers;
  EventPump& pump;
  // LblCalibration.
  std::function<void(const std::string&)> setLabel;
  // Set when the DAC dialog closes: the calibration ends at its next pass.
  const bool& stop;
  MonotonicSeconds clock = SteadySeconds;
};

// Whether the DAC type is paced by PointDelay and so has a calibration: Norm DAC 08 and DAC0832.
bool HasCalibration(std::int16_t dacType);

// Warms the processor up, then sends the test pattern in 100 passes through the driver of
// DacType (0 or 1), each at waits of 1,000 and of 2,000 counts, times both (leaving out the
// labels and the window events of the passes), and stores the SpeedFactor and PointDelay of
// their difference; then shows the result and parks the beam with
// the new delay. The pattern missing or unreadable, a first section without points or with
// 32,768 or more, a first section the file does not hold whole, a run too short to time, or a
// stop leave every setting as it was and say so.
// A DAC type without a calibration sends nothing and gives nothing.
Result<Calibration> RunCalibration(const CalibrationSession& session, Messages& messages,
                                   const DecimalFormat& format);

}  // namespace vmb
