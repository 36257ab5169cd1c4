#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/helios/HeliosOutput.h"
#include "output/helios/HeliosPackets.h"

namespace vmb::test {

// A frame as a Helios DAC takes it off the bulk endpoint.
struct HeliosFrameSeen {
  std::vector<helios::Point> points;
  std::uint16_t rate = 0;
  std::uint8_t flags = 0;
  double at = 0;  // when it came, on the fake clock
};

// Reads a bulk transfer as the DAC does, written from the wire format apart from the program's
// encoder: 7-byte points, then rate and count little-endian and the flags. Nothing when the
// transfer's size is not that of the count it names.
std::optional<HeliosFrameSeen> ReadHeliosFrame(std::span<const std::uint8_t> bytes);

// One transfer as the fake DAC saw it.
struct HeliosTransferSeen {
  enum Kind { ControlOut, ControlIn, Bulk } kind;
  std::vector<std::uint8_t> bytes;  // what went out, or the answer that came back
  unsigned timeoutMs = 0;
  double at = 0;
};

// A Helios DAC in the test's own thread, on a fake clock. It plays as the DAC does: a frame sent
// while another plays is kept and started when the scan in progress ends; it is ready for a
// frame when none is kept. It takes a frame only after a status request (which re-arms its bulk
// reception) and only when ready; anything else is noted in `faults`. It can fall silent
// (control answers never come: each read waits out its time-out), go away (every transfer
// fails), never become ready, or let bulk transfers time out.
class FakeHeliosDac {
 public:
  HeliosLink Link();

  double now = 1000.0;
  bool silent = false;
  bool neverReady = false;
  int bulkTimeOuts = 0;                   // how many frames time out before one is taken
  std::optional<std::string> gone;        // the phrase every transfer fails with
  std::optional<std::string> refuseOpen;  // the sentence opening fails with
  std::size_t openedIndex = 0;

  std::vector<HeliosTransferSeen> transfers;
  std::vector<HeliosFrameSeen> frames;
  std::vector<std::string> faults;
  // What came, one letter each: 's' status request, 'f' frame, 'x' stop, 'o' shutter opened,
  // 'c' shutter closed, 'v' firmware version, 'n' name.
  std::string order;
  static constexpr const char* kName = "Fake Helios";

  // For the transport the link opens.
  Result<std::size_t> WriteControl(std::span<const std::uint8_t> message, unsigned timeoutMs);
  Result<std::size_t> ReadControl(std::span<std::uint8_t> into, unsigned timeoutMs);
  Result<std::size_t> WriteFrame(std::span<const std::uint8_t> frame, unsigned timeoutMs);

 private:
  // Starts the kept frame when the scan in progress has ended by now.
  void Advance();
  bool Ready() const { return !kept_ && !neverReady; }

  struct Playing {
    double start = 0;
    double scan = 0;
  };
  std::optional<Playing> playing_;
  std::optional<double> kept_;  // the scan of the frame kept behind the one that plays
  double keptAt_ = 0;
  bool armed_ = false;
  std::deque<std::vector<std::uint8_t>> answers_;
};

// The transfers of a trace, one a line: "INT" or "BULK" and the bytes.
struct TracedTransfer {
  std::string kind;
  std::vector<std::uint8_t> bytes;
};
std::vector<TracedTransfer> ReadHeliosTrace(const std::string& trace);

}  // namespace vmb::test
