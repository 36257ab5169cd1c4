#include "output/Calibration.h"

#include <cmath>
#include <span>

#include "ilda/IldaReader.h"
#include "ilda/SectionCursor.h"
#include "output/DacPoint.h"
#include "output/Registers.h"

namespace vmb {
namespace {

constexpr std::uint16_t kFirstTooManyPoints = 32768;
// The counts the warm-up spins between two looks at the clock.
constexpr std::int32_t kWarmUpCounts = 10000;

Failure NotCalibrated(const std::string& why) {
  return Failure{"The scan speed was not calibrated: " + why};
}

// Sends the pattern's `n` records through the driver of the DAC type, converting each as the
// output engines do.
template <typename Send>
void SendPattern(const CalibrationSession& s, std::span<const std::uint8_t> records, std::size_t n,
                 Send send) {
  const Axes axes = AxesOf(s.dac, 0, false);
  for (std::size_t k = 0; k < n; ++k)
    send(ToDacPoint(DecodePoint(records.data() + k * kPoint3DSize, 0), axes));
}

void SendPattern(const CalibrationSession& s, std::span<const std::uint8_t> records,
                 std::size_t n) {
  PointDrivers& drivers = s.drivers;
  const std::int32_t& delay = s.dac.PointDelay;
  if (s.dac.DacType == NormDac08)
    SendPattern(s, records, n, [&](const DacPoint& p) {
      drivers.SendPointNormDac08(p.x, p.y, p.blanked ? kControlBlank : kControlLit, delay);
    });
  else
    SendPattern(s, records, n, [&](const DacPoint& p) {
      drivers.SendPointDac0832(p.x, p.y, LaserColorByte(s.ttl, p.colorIndex, p.status), delay);
    });
}

void ParkWithDelay(const CalibrationSession& s) {
  if (s.dac.DacType == NormDac08)
    s.drivers.SendPointNormDac08(kCentre, kCentre, kControlBlank, s.dac.PointDelay);
  else
    s.drivers.SendPointDac0832(kCentre, kCentre, kZDark, s.dac.PointDelay);
}

// Spins the busy-wait, with no port write, for `seconds` on the steady clock. A processor that
// was idle runs slower for its first tens of milliseconds of work, about as long as the 100
// passes take on a fast PC; warmed up first, the passes measure the speed that output then
// runs at.
void WarmUp(double seconds) {
  volatile std::int32_t counter = 0;
  const double until = SteadySeconds() + seconds;
  while (SteadySeconds() < until) BusyWait(counter, kWarmUpCounts);
}

// The 100 passes; gives the points a pass sent and the seconds they took. The label and the
// window events of each pass are not part of that time: they run once per pass, not once per
// point as the delay they would otherwise be counted into.
Result<std::pair<std::int32_t, double>> SendPasses(const CalibrationSession& s) {
  const double start = s.clock();
  double aside = 0;  // the seconds spent on the labels and the window events
  IldaReader reader;
  if (Status opened = reader.Open((s.appDir / kCalibrationFileName).string()); !opened)
    return NotCalibrated(opened.message());
  std::int32_t points = 0;
  for (int pass = 1; pass <= kCalibrationPasses; ++pass) {
    const double eventsStart = s.clock();
    s.setLabel(SignedText(pass) + "/" + std::to_string(kCalibrationPasses));
    s.pump.DoEvents();
    aside += s.clock() - eventsStart;
    if (s.stop) return NotCalibrated("it was stopped.");
    // The pattern is read again in every pass, as part of the timed work. Its records are
    // always taken as 3D points, whatever the header's format says.
    SectionCursor section(reader, 1);
    const std::uint16_t n = section.Points();
    if (n < 1 || n >= kFirstTooManyPoints)
      return NotCalibrated("the first section of " + std::string(kCalibrationFileName) + " holds " +
                           std::to_string(n) + " points; 1 to 32767 are needed.");
    if (!section.SectionInData())
      return NotCalibrated(std::string(kCalibrationFileName) + " is cut short: its first section " +
                           "announces " + std::to_string(n) + " points, " +
                           std::to_string(section.NextPosition() - 1) + " bytes with its " +
                           "header, but the file holds " + std::to_string(section.Size()) +
                           " bytes.");
    points = n;
    const auto records = reader.ReadBlock(section.PointsPosition(), std::size_t(n) * kPoint3DSize);
    SendPattern(s, records, n);
  }
  return std::pair{points, s.clock() - start - aside};
}

}  // namespace

Calibration CalibrationOf(std::int32_t points, double elapsed) {
  Calibration c;
  c.CalibrationRate = std::int32_t(std::trunc(double(points) * kCalibrationPasses / elapsed));
  c.SpeedFactor = float(double(c.CalibrationRate) / 30000.0);
  c.PointDelay = std::int32_t(std::nearbyint(double(c.SpeedFactor) * 1000.0));
  return c;
}

std::string CalibrationMessage(const Calibration& calibration, const DecimalFormat& format) {
  return "speed=" + SignedText(calibration.CalibrationRate) +
         " delayfactor=" + format.TwoDecimals(double(calibration.SpeedFactor));
}

bool HasCalibration(std::int16_t dacType) {
  return dacType == NormDac08 || dacType == Dac0832;
}

Result<Calibration> RunCalibration(const CalibrationSession& s, Messages& messages,
                                   const DecimalFormat& format) {
  if (!HasCalibration(s.dac.DacType)) return NotCalibrated("the DAC type has no calibration.");
  const std::int32_t previousDelay = s.dac.PointDelay;
  s.dac.PointDelay = 1000;
  WarmUp(kCalibrationWarmUpSeconds);
  const Result<std::pair<std::int32_t, double>> run = SendPasses(s);
  const auto keepSettings = [&](const Failure& failure) {
    s.dac.PointDelay = previousDelay;
    return failure;
  };
  if (!run) return keepSettings(run.failure());
  const auto [points, elapsed] = *run;
  // A rate of more than 2^31 points a second is no measurement.
  if (!(elapsed > 0) || double(points) * kCalibrationPasses / elapsed > 2147483647.0)
    return keepSettings(NotCalibrated("the passes took too short a time to be measured."));
  const Calibration calibration = CalibrationOf(points, elapsed);
  s.dac.SpeedFactor = calibration.SpeedFactor;
  s.dac.PointDelay = calibration.PointDelay;
  messages.Show(CalibrationMessage(calibration, format), kProgramName, MessageIcon::None);
  ParkWithDelay(s);
  return calibration;
}

}  // namespace vmb
