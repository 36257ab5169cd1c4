#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "output/helios/HeliosOutput.h"
#include "output/helios/HeliosTransport.h"

namespace vmb {

// A Helios DAC that is not there: every transfer out is written to `trace`, one a line, as
// "INT " or "BULK " and the bytes in hex ("INT 0300"). It is always ready for a frame, and
// answers the name and firmware requests as "Helios trace", version 0.
class RecordingHeliosTransport : public HeliosTransport {
 public:
  explicit RecordingHeliosTransport(std::string& trace) : trace_(trace) {}

  Result<std::size_t> WriteControl(std::span<const std::uint8_t> message,
                                   unsigned timeoutMs) override;
  Result<std::size_t> ReadControl(std::span<std::uint8_t> into, unsigned timeoutMs) override;
  Result<std::size_t> WriteFrame(std::span<const std::uint8_t> frame, unsigned timeoutMs) override;

  static constexpr const char* kName = "Helios trace";

 private:
  void Record(const char* kind, std::span<const std::uint8_t> bytes);

  std::string& trace_;
  std::deque<std::vector<std::uint8_t>> answers_;
};

// The link of a traced show: the recording DAC, on a clock of its own that moves only while the
// output waits, so that the trace of a long show is written at once, with its timing intact.
HeliosLink TracingHeliosLink(std::string& trace);

}  // namespace vmb
