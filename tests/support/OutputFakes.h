#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "output/OutputEngine.h"
#include "output/PortAccess.h"
#include "output/PortIo.h"

namespace vmb::test {

// A port that takes every byte and only counts it, so that two ways of sending can be checked
// to have made the same writes; every read gives `status`.
class CountingPort : public PortIo {
 public:
  explicit CountingPort(std::uint8_t status = 0) : status_(status) {}

  bool WriteByte(std::uint16_t, std::uint8_t) override {
    ++writes;
    return true;
  }
  bool ReadByte(std::uint16_t, std::uint8_t& value) override {
    value = status_;
    return true;
  }

  std::int64_t writes = 0;

 private:
  std::uint8_t status_;
};

// Port access, opened, whose real port is a `Port` made of `arguments`.
template <typename Port = CountingPort>
struct CountingPortAccess {
  template <typename... PortArguments>
  explicit CountingPortAccess(PortArguments... arguments)
      : port([this, arguments...] {
          auto counting = std::make_unique<Port>(arguments...);
          real = counting.get();
          return counting;
        }) {
    port.InitializeWinIo();
  }

  Port* real = nullptr;
  PortAccess port;
};

// The output window's controls left as they open: nothing shown, Loop output not ticked, the
// scan-rate slider at 5.
class QuietOutputView : public OutputView {
 public:
  void SetItem(int, int, int) override {}
  void SetFramesText(const std::string&) override {}
  void SetPointsText(const std::string&) override {}
  void SetPlayStopCaption(const std::string&) override {}
  bool LoopTicked() const override { return false; }
  std::uint8_t ScanRateSlider() const override { return 5; }
  void Note(const std::string&) override {}
};

}  // namespace vmb::test
