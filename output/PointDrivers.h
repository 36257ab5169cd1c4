#pragma once

#include <cstdint>
#include <functional>
#include <span>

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

// A Norm DAC 08 point as the bytes its five writes carry: each channel, then the control byte
// (kControlLit or kControlBlank) with that channel's take strobe; then the control byte alone.
struct ControlPoint {
  std::uint8_t x, takeX, y, takeY, control;
};
inline ControlPoint NormDac08Point(std::uint8_t x, std::uint8_t y, std::uint8_t control) {
  return {x, std::uint8_t(control | kNormDac08TakeX), y, std::uint8_t(control | kNormDac08TakeY),
          control};
}
// A point of the boards with colour lines: the two channels and the colour byte.
struct ColourPoint {
  std::uint8_t x, y, z;
};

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
    const ControlPoint point = NormDac08Point(x, y, control);
    SendPointsNormDac08({&point, 1}, delay);
  }
  // DAC0832: `z` bit 0 turns the laser on, bits 1, 2 and 3 the red, green and blue lasers.
  void SendPointDac0832(std::uint8_t x, std::uint8_t y, std::uint8_t z, std::int32_t delay) {
    const ColourPoint point{x, y, z};
    SendPointsDac0832({&point, 1}, delay);
  }
  // The same for each of `points` in turn, every one followed by its wait of `delay` counts.
  void SendPointsNormDac08(std::span<const ControlPoint> points, std::int32_t delay) {
    SendEach<WriteNormDac08>(points, delay, normDac08Counter_);
  }
  void SendPointsDac0832(std::span<const ColourPoint> points, std::int32_t delay) {
    SendEach<WriteDac0832>(points, delay, dac0832Counter_);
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
  // The port and the settings that a run of points writes through. Held in locals for the run,
  // so that each write reads only the base address from memory.
  struct Lines {
    PortAccess& port;
    const DacSettings& settings;
    // The port's results are not looked at: a point always runs its whole sequence.
    void Data(std::uint8_t value) const {
      port.SetPortVal(DataRegister(std::uint16_t(settings.BaseAddress)), value, 1);
    }
    void Control(std::uint8_t value) const {
      port.SetPortVal(ControlRegister(std::uint16_t(settings.BaseAddress)), value, 1);
    }
  };
  static void WriteNormDac08(const Lines& lines, const ControlPoint& p) {
    lines.Data(p.x);
    lines.Control(p.takeX);
    lines.Data(p.y);
    lines.Control(p.takeY);
    lines.Control(p.control);
  }
  static void WriteDac0832(const Lines& lines, const ColourPoint& p) {
    lines.Data(p.x);
    lines.Control(kDac0832TakeX);
    lines.Data(p.y);
    lines.Control(kDac0832TakeY);
    lines.Data(p.z);
    lines.Control(kDac0832TakeZ);
  }
  // Writes each point and waits after it. Points that wait no count are written back to back,
  // and the counter is left at 0 as each of their waits would have left it.
  template <auto Write, typename Point>
  [[gnu::noinline, gnu::aligned(64)]] void SendEach(std::span<const Point> points,
                                                    std::int32_t delay,
                                                    volatile std::int32_t& counter) {
    const Lines lines{port_, settings_};
    if (delay < 1 && !replacedWait_) {
      for (const Point& p : points) Write(lines, p);
      if (!points.empty()) counter = 0;
      return;
    }
    for (const Point& p : points) {
      Write(lines, p);
      Wait(counter, delay);
    }
  }
  void WriteControl(std::uint8_t value) { Lines{port_, settings_}.Control(value); }
  void Wait(volatile std::int32_t& counter, std::int32_t delay) {
    if (replacedWait_) [[unlikely]]
      replacedWait_(delay);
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
