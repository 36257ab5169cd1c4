#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "output/PortAccess.h"
#include "output/PortIo.h"
#include "output/Registers.h"

namespace vmb::test {

// A PortIo that records every write and read in order and answers reads from what the test
// set: first the values queued for the address, then its set value, else `defaultRead`, which
// is a status byte with the ready bit (bit 7) set.
class RecordingPort : public PortIo {
 public:
  struct Write {
    std::uint16_t address;
    std::uint8_t value;
    bool operator==(const Write&) const = default;
  };

  bool WriteByte(std::uint16_t address, std::uint8_t value) override;
  bool ReadByte(std::uint16_t address, std::uint8_t& value) override;
  // Every address, or with `onlyBase` set only the eight registers from it, as one parallel
  // port named `name`.
  bool Holds(std::uint16_t address) const override;
  std::string NameAt(std::uint16_t address) const override;

  // Reads of `address` answer `value` from now on (after any queued values).
  void SetRead(std::uint16_t address, std::uint8_t value) { reads[address] = value; }
  // The next reads of `address` answer these values, one each, in order.
  void QueueReads(std::uint16_t address, std::vector<std::uint8_t> values);
  // The values written at `address`, in order.
  std::vector<std::uint8_t> WritesTo(std::uint16_t address) const;

  std::vector<Write> writes;
  std::vector<std::uint16_t> readAddresses;
  std::map<std::uint16_t, std::uint8_t> reads;
  std::map<std::uint16_t, std::deque<std::uint8_t>> queuedReads;
  std::uint8_t defaultRead = kReadyBit;
  // When set, the operations fail and record nothing, as a port that cannot be reached.
  bool failWrites = false;
  bool failReads = false;
  std::optional<std::uint16_t> onlyBase;
  std::string name;
};

// Port access whose real port, once access starts, is a RecordingPort: `recording` points at it
// from then on, `setUp` shapes it before it is handed out (one base address, a name), and
// `openerCalls` counts how often port access asked for it.
struct RecordedPortAccess {
  explicit RecordedPortAccess(std::function<void(RecordingPort&)> setUp = {})
      : port([this, setUp = std::move(setUp)] {
          ++openerCalls;
          auto real = std::make_unique<RecordingPort>();
          if (setUp) setUp(*real);
          recording = real.get();
          return real;
        }) {}

  RecordingPort* recording = nullptr;
  int openerCalls = 0;
  PortAccess port;
};

}  // namespace vmb::test
