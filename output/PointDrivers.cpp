#include "output/PointDrivers.h"

#include "output/PortAccess.h"
#include "output/Registers.h"

namespace vmb {

PointDrivers::PointDrivers(PortAccess& port, const DacSettings& settings)
    : port_(port), settings_(settings) {}

void PointDrivers::SendPointNormDac08(std::uint8_t x, std::uint8_t y, std::uint8_t control,
                                      std::int32_t delay) {
  WriteData(x);
  WriteControl(std::uint8_t(control | kNormDac08TakeX));
  WriteData(y);
  WriteControl(std::uint8_t(control | kNormDac08TakeY));
  WriteControl(control);
  Wait(normDac08Counter_, delay);
}

void PointDrivers::SendPointDac0832(std::uint8_t x, std::uint8_t y, std::uint8_t z,
                                    std::int32_t delay) {
  WriteData(x);
  WriteControl(kDac0832TakeX);
  WriteData(y);
  WriteControl(kDac0832TakeY);
  WriteData(z);
  WriteControl(kDac0832TakeZ);
  Wait(dac0832Counter_, delay);
}

void PointDrivers::ParkLaser() {
  switch (settings_.DacType) {
    case NormDac08:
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

void PointDrivers::Wait(volatile std::int32_t& counter, std::int32_t delay) {
  if (replacedWait_)
    replacedWait_(delay);
  else
    BusyWait(counter, delay);
}

// The port's results are not looked at: a point always runs its whole sequence.
void PointDrivers::WriteData(std::uint8_t value) {
  port_.SetPortVal(DataRegister(std::uint16_t(settings_.BaseAddress)), value, 1);
}

void PointDrivers::WriteControl(std::uint8_t value) {
  port_.SetPortVal(ControlRegister(std::uint16_t(settings_.BaseAddress)), value, 1);
}

}  // namespace vmb
