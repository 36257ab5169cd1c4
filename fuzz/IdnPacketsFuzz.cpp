// The IDN decoders on any bytes: they never read past the datagram and what they hand back fits
// in it; and frames of any points encode into datagrams that fit one UDP packet of IDN.
#include "fuzz/FuzzSupport.h"
#include "output/idn/IdnPackets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vmb;
  using namespace vmb::fuzz;
  const std::span<const std::uint8_t> bytes(data, size);
  // Each decoder reads the datagram as its own command, whatever the first byte says.
  std::vector<std::uint8_t> datagram(bytes.begin(), bytes.end());
  for (const std::uint8_t command :
       {idn::kScanResponse, idn::kServiceMapResponse, idn::kPingResponse}) {
    if (!datagram.empty()) datagram[0] = command;
    if (const auto reply = idn::DecodeScanResponse(datagram)) {
      FUZZ_CHECK(size >= 4 + 40);
      FUZZ_CHECK(reply->unitId.size() <= 15);
      FUZZ_CHECK(reply->hostName.size() <= 20);
      FUZZ_CHECK(reply->hostName.find('\0') == std::string::npos);
    }
    if (const auto services = idn::DecodeServiceMapResponse(datagram)) {
      FUZZ_CHECK(4 + 4 + services->size() * 24 <= size);
      for (const idn::ServiceEntry& service : *services) FUZZ_CHECK(service.name.size() <= 20);
    }
    if (idn::PingResponsePayload(datagram)) FUZZ_CHECK(size == 8);
  }

  // Points of 7 bytes each: X, Y, blanking, then the colour.
  std::vector<OutputPoint> points;
  for (std::size_t at = 0; at + 7 <= size && points.size() < 70000; at += 7)
    points.push_back({.X = std::int16_t(BigEndian16(bytes, std::int64_t(at))),
                      .Y = std::int16_t(BigEndian16(bytes, std::int64_t(at) + 2)),
                      .Blanked = (bytes[at + 4] & 1) != 0,
                      .Color = MakeRgb(bytes[at + 4], bytes[at + 5], bytes[at + 6])});
  if (points.empty()) return 0;
  idn::Sequence sequence;
  idn::Datagrams out;
  const idn::Axes axes{(ByteAt(bytes, 0) & 1) != 0, (ByteAt(bytes, 0) & 2) != 0,
                       (ByteAt(bytes, 0) & 4) != 0};
  idn::EncodeFrame({0, 1, true, 0, 1000, points, axes}, sequence, out);
  std::size_t sampleBytes = 0;
  for (std::size_t i = 0; i < out.Count(); ++i) {
    FUZZ_CHECK(out[i].size() <= idn::kMaxDatagram);
    const std::size_t overhead = i == 0 ? 4 + 8 + idn::kConfigurationSize + 4 : 4 + 8;
    FUZZ_CHECK(out[i].size() > overhead);
    sampleBytes += out[i].size() - overhead;
  }
  FUZZ_CHECK(sampleBytes == std::max<std::size_t>(points.size(), 2) * idn::kSampleSize);
  FUZZ_CHECK(sequence.next == out.Count());
  return 0;
}
