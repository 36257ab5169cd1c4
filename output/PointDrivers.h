#pragma once

#include <cstdint>
#include <functional>

#include "output/DacSettings.h"

namespace vmb {

class PortAccess;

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
// write on. Nothing is allocated per point.
class PointDrivers {
 public:
  // Both must outlive the drivers.
  PointDrivers(PortAccess& port, const DacSettings& settings);

  // Norm DAC 08: `control` is kControlLit or kControlBlank.
  void SendPointNormDac08(std::uint8_t x, std::uint8_t y, std::uint8_t control, std::int32_t delay);
  // DAC0832: `z` bit 0 turns the laser on, bits 1, 2 and 3 the red, green and blue lasers.
  void SendPointDac0832(std::uint8_t x, std::uint8_t y, std::uint8_t z, std::int32_t delay);
  // Puts the configured DAC at rest: beam centred and dark. An unknown DAC type writes nothing.
  void ParkLaser();

  // Hands every point's delay to `wait` instead of spinning it, for a trace of what the drivers
  // do; the program's drivers spin.
  void ReplaceWait(std::function<void(std::int32_t)> wait) { replacedWait_ = std::move(wait); }

  // Where each driver's busy-wait counter stands: the count its last point reached.
  std::int32_t NormDac08Counter() const { return normDac08Counter_; }
  std::int32_t Dac0832Counter() const { return dac0832Counter_; }

 private:
  void WriteData(std::uint8_t value);
  void WriteControl(std::uint8_t value);
  void Wait(volatile std::int32_t& counter, std::int32_t delay);

  PortAccess& port_;
  const DacSettings& settings_;
  volatile std::int32_t normDac08Counter_ = 0;
  volatile std::int32_t dac0832Counter_ = 0;
  std::function<void(std::int32_t)> replacedWait_;
};

}  // namespace vmb
