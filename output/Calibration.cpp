#include "output/Calibration.h"

#include <algorithm>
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

// What the passes sent and how long they took at each of the two waits.
struct PassTimes {
  std::int64_t points = 0;  // sent at each wait
  double at1000 = 0, at2000 = 0;
  double Span() const { return at2000 - at1000; }
};

// The repetitions of the pattern in each of the `passesLeft` passes still to come, so that the
// span of the counts (what the waits of 2,000 take beyond those of 1,000) reaches
// kCalibrationSpanSeconds; a pass takes at most ten times its share of that span, so that a
// point's fixed cost far above its counts' does not make the run last without end.
int RepeatsForTheRest(const PassTimes& t, std::int64_t repetitions, int passesLeft) {
  const double left = kCalibrationSpanSeconds - t.Span();
  if (passesLeft < 1 || left <= 0 || !(t.at2000 > 0)) return 1;
  // A span lost in the noise of a first, short pass is guessed from the time at 2,000 counts.
  const double spanOfOne = std::max(t.Span(), t.at2000 / 10) / double(repetitions);
  const double passOfOne = (t.at1000 + t.at2000) / double(repetitions);
  const double wanted = std::ceil(left / passesLeft / spanOfOne);
  const double most = std::floor(10 * kCalibrationSpanSeconds / kCalibrationPasses / passOfOne);
  return int(std::clamp(std::min(wanted, most), 1.0, double(kMostCalibrationRepeats)));
}

// The 100 passes: each reads the pattern and sends it, as often as the span needs, once at a
// wait of 1,000 counts and once at 2,000, and times each of the two. The labels, the window
// events and the reading of the pattern are not part of those times.
Result<PassTimes> SendPasses(const CalibrationSession& s) {
  IldaReader reader;
  if (Status opened = reader.Open((s.appDir / kCalibrationFileName).string()); !opened)
    return NotCalibrated(opened.message());
  PassTimes times;
  std::int64_t repetitions = 0;
  int repeats = 1;
  for (int pass = 1; pass <= kCalibrationPasses; ++pass) {
    s.setLabel(SignedText(pass) + "/" + std::to_string(kCalibrationPasses));
    s.pump.DoEvents();
    if (s.stop) return NotCalibrated("it was stopped.");
    // The pattern is read again in every pass. Its records are always taken as 3D points,
    // whatever the header's format says.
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
    const auto records = reader.ReadBlock(section.PointsPosition(), std::size_t(n) * kPoint3DSize);
    // The two waits take turns at going first, so that a processor whose speed drifts during
    // the run slows both alike.
    const bool thousandFirst = pass % 2 == 1;
    for (const std::int32_t counts : {thousandFirst ? 1000 : 2000, thousandFirst ? 2000 : 1000}) {
      s.dac.PointDelay = counts;
      const double start = s.clock();
      for (int r = 0; r < repeats; ++r) SendPattern(s, records, n);
      (counts == 1000 ? times.at1000 : times.at2000) += s.clock() - start;
    }
    times.points += std::int64_t(n) * repeats;
    repetitions += repeats;
    repeats = RepeatsForTheRest(times, repetitions, kCalibrationPasses - pass);
  }
  return times;
}

}  // namespace

Calibration CalibrationOf(std::int64_t points, double at1000, double at2000) {
  Calibration c;
  c.CalibrationRate = std::int32_t(std::trunc(double(points) / (at2000 - at1000)));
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
  const Result<PassTimes> run = SendPasses(s);
  const auto keepSettings = [&](const Failure& failure) {
    s.dac.PointDelay = previousDelay;
    return failure;
  };
  if (!run) return keepSettings(run.failure());
  // A rate of more than 2^31 points a second is no measurement.
  if (!(run->Span() > 0) || double(run->points) / run->Span() > 2147483647.0)
    return keepSettings(NotCalibrated("the passes took too short a time to be measured."));
  const Calibration calibration = CalibrationOf(run->points, run->at1000, run->at2000);
  s.dac.SpeedFactor = calibration.SpeedFactor;
  s.dac.PointDelay = calibration.PointDelay;
  messages.Show(CalibrationMessage(calibration, format), kProgramName, MessageIcon::None);
  ParkWithDelay(s);
  return calibration;
}

}  // namespace vmb
