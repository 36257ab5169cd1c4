/*
 * Puts the DAC's control lines at rest and holds the wait loop that the header's inline point
 * drivers share.
 */
#include "output/PointDrivers.h"

namespace vmb {

PointDrivers::PointDrivers(PortAccess& port, const DacSettings& settings)
    : port_(port), settings_(settings) {}

void PointDrivers::ParkLaser() {
  switch (settings_.DacType) {
    case NormDac08:
      // Parking goes through the ordinary point driver, so a replaced wait is handed kParkDelay
      // too.
      SendPointNormDac08(kCentre, kCentre, kControlBlank, kParkDelay);
      break;
    case Dac0832:
      SendPointDac0832(kCentre, kCentre, kZDark, kParkDelay);
      break;
    case LaserControllerPwm:
      WriteControl(kControlPwmRest);
      break;
    default:
      break;
  }
}

void PointDrivers::RestAfterOutputWindow() {
  WriteControl(kControlParked);
  // Both writes reach the same control register, so this later value is the one that stays.
  WriteControl(kControlPwmRest);
}

void PointDrivers::RestAtShutdown() {
  WriteControl(kControlParked);
}

// Aligned so that where the build places the loop does not change what a count costs.
[[gnu::noinline, gnu::aligned(64)]] void PointDrivers::Spin(volatile std::int32_t& counter,
                                                            std::int32_t delay) {
  BusyWait(counter, delay);
}

}  // namespace vmb
