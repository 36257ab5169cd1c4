#pragma once

#include <cstdint>
#include <functional>

#include "output/DacSettings.h"
#include "output/PortAccess.h"
#include "output/Registers.h"

namespace vmb {

// Spins `delay` counts on `counter`, calling `onCount` after each; a delay below 1 spins none.
// The counter is volatile, so every count is a load and a store that the build can neither
// drop nor merge. It runs 1, 2, ... up to `delay` and stops there, so the largest delay does not
// overflow it.
template <typename OnCount>
void BusyWait(volatile std::int32_t& counter, std::int32_t delay, OnCount onCount) {
  counter = 0;
  while (counter < delay) {
    counter = counter + 1;
    onCount();
  }
}

inline void BusyWait(volatile std::int32_t& counter, std::int32_t delay) {
  BusyWait(counter, delay, [] {});
}

// The point drivers of the two latch-driven DAC boards and the park of every DAC type. Each
// point is a fixed sequence of one-byte port writes followed by a busy-wait that sets the scan
// speed. BaseAddress is read at every write, so a base stored meanwhile applies from the next
// write on. Nothing is allocated per point, and the point drivers are inline, since the output
// engines call them for every point they send.
class PointDrivers {
 public:
  // Both must outlive the drivers.
  PointDrivers(PortAccess& port, const DacSettings& settings);

  // Norm DAC 08: `control` is kControlLit or kControlBlank.
  void SendPointNormDac08(std::uint8_t x, std::uint8_t y, std::uint8_t control,
                          std::int32_t delay) {
    WriteData(x);
    WriteControl(std::uint8_t(control | kNormDac08TakeX));
    WriteData(y);
    WriteControl(std::uint8_t(control | kNormDac08TakeY));
    WriteControl(control);
    Wait(normDac08Counter_, delay);
  }
  // DAC0832: `z` bit 0 turns the laser on, bits 1, 2 and 3 the red, green and blue lasers.
  void SendPointDac0832(std::uint8_t x, std::uint8_t y, std::uint8_t z, std::int32_t delay) {
    WriteData(x);
    WriteControl(kDac0832TakeX);
    WriteData(y);
    WriteControl(kDac0832TakeY);
    WriteData(z);
    WriteControl(kDac0832TakeZ);
    Wait(dac0832Counter_, delay);
  }
  // Puts the configured DAC at rest: beam centred and dark. An unknown DAC type writes nothing.
  void ParkLaser();
  // The rests of the control lines, written here and nowhere else: what closing the output
  // window leaves (the parked lines, then the PWM controller's rest), and what the program's
  // shut-down leaves (the parked lines).
  void RestAfterOutputWindow();
  void RestAtShutdown();

  // Hands every point's delay to `wait` instead of spinning it, for a trace of what the drivers
  // do; the program's drivers spin.
  void ReplaceWait(std::function<void(std::int32_t)> wait) { replacedWait_ = std::move(wait); }
  // Whether every point's wait is spun, so that the points take time: not in a trace.
  bool Spins() const { return !replacedWait_; }

  // Where each driver's busy-wait counter stands: the count its last point reached.
  std::int32_t NormDac08Counter() const { return normDac08Counter_; }
  std::int32_t Dac0832Counter() const { return dac0832Counter_; }

 private:
  // The port's results are not looked at: a point always runs its whole sequence.
  void WriteData(std::uint8_t value) {
    port_.SetPortVal(DataRegister(std::uint16_t(settings_.BaseAddress)), value, 1);
  }
  void WriteControl(std::uint8_t value) {
    port_.SetPortVal(ControlRegister(std::uint16_t(settings_.BaseAddress)), value, 1);
  }
  void Wait(volatile std::int32_t& counter, std::int32_t delay) {
    if (replacedWait_) [[unlikely]]
      replacedWait_(delay);
    else if (delay < 1)
      counter = 0;
    else
      Spin(counter, delay);
  }
  // The one loop that every point's wait spins, out of line, so that a count takes the same
  // time wherever it is spun: the calibration measures the counts that output then spins.
  static void Spin(volatile std::int32_t& counter, std::int32_t delay);

  PortAccess& port_;
  const DacSettings& settings_;
  volatile std::int32_t normDac08Counter_ = 0;
  volatile std::int32_t dac0832Counter_ = 0;
  std::function<void(std::int32_t)> replacedWait_;
};

}  // namespace vmb
