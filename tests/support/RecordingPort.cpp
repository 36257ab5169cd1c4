/*
 * Serves reads from queues and a map, and logs traffic in vectors that WritesTo filters by
 * address; a failing operation returns before it touches them.
 */
#include "support/RecordingPort.h"

namespace vmb::test {

bool RecordingPort::WriteByte(std::uint16_t address, std::uint8_t value) {
  if (failWrites) return false;
  writes.push_back({address, value});
  return true;
}

bool RecordingPort::ReadByte(std::uint16_t address, std::uint8_t& value) {
  if (failReads) return false;
  readAddresses.push_back(address);
  // A used-up queue stays in the map, so it is tested for emptiness as well as presence.
  if (auto queued = queuedReads.find(address);
      queued != queuedReads.end() && !queued->second.empty()) {
    value = queued->second.front();
    queued->second.pop_front();
    return true;
  }
  const auto set = reads.find(address);
  value = set != reads.end() ? set->second : defaultRead;
  return true;
}

bool RecordingPort::Holds(std::uint16_t address) const {
  // Below the base the int difference is negative and would pass the second test alone. With base
  // 0x378, 0x37F is held and 0x380 is not.
  return !onlyBase || (address >= *onlyBase && address - *onlyBase < int(kPortRegisterCount));
}

std::string RecordingPort::NameAt(std::uint16_t address) const {
  return Holds(address) ? name : std::string();
}

void RecordingPort::QueueReads(std::uint16_t address, std::vector<std::uint8_t> values) {
  std::deque<std::uint8_t>& queue = queuedReads[address];
  queue.insert(queue.end(), values.begin(), values.end());
}

std::vector<std::uint8_t> RecordingPort::WritesTo(std::uint16_t address) const {
  std::vector<std::uint8_t> values;
  for (const Write& w : writes)
    if (w.address == address) values.push_back(w.value);
  return values;
}

}  // namespace vmb::test
