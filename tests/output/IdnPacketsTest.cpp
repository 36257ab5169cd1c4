// The IDN datagrams byte by byte: what the program sends, and what it makes of what it gets,
// hostile bytes included.
#include <gtest/gtest.h>

#include <vector>

#include "output/idn/IdnDiscovery.h"
#include "output/idn/IdnPackets.h"
#include "support/IdnReceiver.h"

namespace vmb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the packet code in both directions. Encoders fill a Datagrams list and take their numbers
// from a shared Sequence; the result is compared byte by byte or handed to an assembler that
// rebuilds the frame. Decoders are fed records built here by ScanResponse and ServiceMap, whose
// size and count fields can be made to disagree with the bytes present, and must answer with an
// empty optional when they do. BytesOf copies a view into a vector so that it can be compared or
// altered.
Bytes BytesOf(std::span<const std::uint8_t> span) {
  return {span.begin(), span.end()};
}

TEST(IdnPackets, FrameInOneDatagramFieldByField) {
  // Negative and extreme coordinates show the two's complement, high byte first: -2 becomes FF FE
  // and -32768 becomes 80 00. The blanked point is given white so that a colour leaking through
  // would show.
  const std::vector<OutputPoint> points = {
      {.X = 0x1234, .Y = -2, .Blanked = false, .Color = MakeRgb(0x10, 0x20, 0x30)},
      {.X = -32768, .Y = 32767, .Blanked = true, .Color = MakeRgb(0xFF, 0xFF, 0xFF)}};
  idn::Sequence sequence{5};
  idn::Datagrams out;
  idn::EncodeFrame({0, 1, true, 0x01020304, 100, points, {}}, sequence, out);
  ASSERT_EQ(out.Count(), 1u);
  // The message size leaves out the first four bytes: the datagram has 52 bytes and the field says
  // 48 (0x30).
  const Bytes expected = {
      0x40, 0x00, 0x00, 0x05,                          // channel message, sequence 5
      0x00, 0x30, 0xC0, 0x02, 0x01, 0x02, 0x03, 0x04,  // 48 bytes; frame with configuration
      0x04, 0x01, 0x01, 0x02,                          // 4 words, routing, service 1, graphic
      0x42, 0x00, 0x40, 0x10, 0x42, 0x10, 0x40, 0x10,  // X and Y of 16 bits
      0x52, 0x7E, 0x52, 0x14, 0x51, 0xCC, 0x5C, 0x10,  // red, green, blue, intensity
      0x00, 0x00, 0x00, 0x64,                          // flags 0, 100 us
      0x12, 0x34, 0xFF, 0xFE, 0x10, 0x20, 0x30, 0xFF,  // the lit point
      0x80, 0x00, 0x7F, 0xFF, 0x00, 0x00, 0x00, 0x00,  // the blanked point
  };
  EXPECT_EQ(BytesOf(out[0]), expected);
  // Each datagram uses up one number, so a frame in one datagram moves the sequence from 5 to 6.
  EXPECT_EQ(sequence.next, 6);
}

TEST(IdnPackets, VoidMessageAndCloseFieldByField) {
  // A void message is given its number directly, here 9, instead of drawing it from a Sequence.
  EXPECT_EQ(BytesOf(idn::VoidMessage(0, 0x0A0B0C0D, 9)),
            (Bytes{0x40, 0x00, 0x00, 0x09, 0x00, 0x08, 0x80, 0x00, 0x0A, 0x0B, 0x0C, 0x0D}));
  idn::Sequence sequence{7};
  idn::Datagrams out;
  idn::EncodeClose(0, 1, 0x0A0B0C0D, sequence, out);
  // Closing takes two datagrams with numbers of their own, 7 and 8: first a configuration that
  // closes the service, then the close command, marked by 0x44 in its first byte.
  ASSERT_EQ(out.Count(), 2u);
  EXPECT_EQ(BytesOf(out[0]), (Bytes{0x40, 0x00, 0x00, 0x07, 0x00, 0x0C, 0xC0, 0x00, 0x0A, 0x0B,
                                    0x0C, 0x0D, 0x00, 0x02, 0x01, 0x00}));
  EXPECT_EQ(BytesOf(out[1]),
            (Bytes{0x44, 0x00, 0x00, 0x08, 0x00, 0x08, 0x80, 0x00, 0x0A, 0x0B, 0x0C, 0x0D}));
}

TEST(IdnPackets, FramesSplitIntoFragmentsThatFitOneDatagram) {
  // The number of datagrams expected for a frame of so many points. 357 is 177 + 180 and fills two
  // exactly, so 358 needs a third; 30000 leaves 29823 for the sequels, which makes 166 of them and
  // 167 in all.
  struct Case {
    std::size_t points, datagrams;
  };
  // 177 samples fit with the configuration, 180 in each sequel.
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{177, 1}, Case{178, 2}, Case{357, 2},
                       Case{358, 3}, Case{1000, 6}, Case{30000, 167}}) {
    SCOPED_TRACE(c.points);
    std::vector<OutputPoint> points(c.points);
    // X differs for every point, so a sample lost, doubled or out of place at a fragment's edge
    // shows at its index.
    for (std::size_t i = 0; i < c.points; ++i)
      points[i] = {.X = std::int16_t(i),
                   .Y = std::int16_t(-std::int32_t(i)),
                   .Blanked = i % 3 == 0,
                   .Color = MakeRgb(std::uint8_t(i), 2, 3)};
    idn::Sequence sequence;
    idn::Datagrams out;
    // The timestamp lies above the largest signed 32-bit number, so treating it as signed on the
    // way would show.
    idn::EncodeFrame({0, 3, false, 4000000000u, 5000, points, {}}, sequence, out);
    ASSERT_EQ(out.Count(), c.datagrams);
    test::IdnFrameAssembler assembler;
    for (std::size_t i = 0; i < out.Count(); ++i) {
      EXPECT_LE(out[i].size(), idn::kMaxDatagram);
      assembler.Take(out[i], 0);
    }
    EXPECT_EQ(assembler.faults, std::vector<std::string>());
    ASSERT_EQ(assembler.frames.size(), 1u);
    const test::IdnFrameSeen& frame = assembler.frames[0];
    EXPECT_EQ(frame.datagrams, int(c.datagrams));
    EXPECT_EQ(frame.duration, 5000u);
    EXPECT_EQ(frame.timestamp, 4000000000u);
    ASSERT_TRUE(frame.configuration.has_value());
    EXPECT_EQ(frame.configuration->flags, 0);
    EXPECT_EQ(frame.configuration->serviceId, 3);
    // A one-point frame goes as that point twice.
    ASSERT_EQ(frame.samples.size(), std::max<std::size_t>(c.points, 2));
    for (std::size_t i = 0; i < frame.samples.size(); ++i)
      ASSERT_EQ(frame.samples[i], idn::SampleOf(points[c.points == 1 ? 0 : i], {})) << i;
  }
}

TEST(IdnPackets, AxisOptionsInvertThenSwap) {
  struct Case {
    bool invertX, invertY, swapXY;
    std::int16_t x, y;
  };
  // -32768 has no positive counterpart in 16 bits. Inversion therefore maps v to -1 - v, which
  // turns -32768 into 32767 and 100 into -101 and cannot overflow.
  const OutputPoint point{.X = 100, .Y = -32768, .Color = MakeRgb(1, 2, 3)};
  // The order matters when one axis is inverted and both are swapped. Inverting X first gives
  // -101, which then lands in y; swapping first would invert -32768 instead and give 32767 and
  // 100.
  for (const Case c :
       {Case{false, false, false, 100, -32768}, Case{true, false, false, -101, -32768},
        Case{false, true, false, 100, 32767}, Case{false, false, true, -32768, 100},
        Case{true, false, true, -32768, -101}, Case{true, true, true, 32767, -101}}) {
    SCOPED_TRACE(testing::Message() << c.invertX << c.invertY << c.swapXY);
    const idn::Sample sample = idn::SampleOf(point, {c.invertX, c.invertY, c.swapXY});
    EXPECT_EQ(sample.x, c.x);
    EXPECT_EQ(sample.y, c.y);
  }
  DacSettings dac;
  dac.InvertX = 2;  // any byte but 0 sets an option
  dac.SwapXY = 255;
  const idn::Axes axes = idn::Axes::Of(dac);
  EXPECT_TRUE(axes.invertX && !axes.invertY && axes.swapXY);
}

TEST(IdnPackets, LitPointsTakeTheirColourAndBlankedOnesAreDark) {
  // A lit point gets full intensity whatever its colour; a blanked one keeps its position but
  // loses colour and intensity.
  EXPECT_EQ(idn::SampleOf({.X = 1, .Y = 2, .Color = MakeRgb(10, 20, 30)}, {}),
            (idn::Sample{1, 2, 10, 20, 30, 255}));
  EXPECT_EQ(idn::SampleOf({.X = 1, .Y = 2, .Blanked = true, .Color = MakeRgb(10, 20, 30)}, {}),
            (idn::Sample{1, 2, 0, 0, 0, 0}));
}

// Builds a header of 4 bytes and a record of 40. The size and id length are written as given
// without changing the bytes present, so a caller can make them false. The id field always holds
// 15 bytes counting up from 0xA0, and the name is cut at 20 bytes, with a terminating zero only if
// it is shorter.
Bytes ScanResponse(std::uint8_t structSize, std::uint8_t idLength, const std::string& name) {
  Bytes bytes(4 + 40, 0);
  bytes[0] = 0x11;
  bytes[4] = structSize;
  bytes[5] = 0x10;
  bytes[6] = 0x90;
  bytes[8] = idLength;
  for (std::size_t i = 0; i < 15; ++i) bytes[9 + i] = std::uint8_t(0xA0 + i);
  for (std::size_t i = 0; i < name.size() && i < 20; ++i) bytes[24 + i] = std::uint8_t(name[i]);
  return bytes;
}

TEST(IdnPackets, ScanResponsesDecodeOrAreRefused) {
  const std::optional<idn::ScanReply> reply = idn::DecodeScanResponse(ScanResponse(40, 3, "unit"));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->protocolVersion, 0x10);
  EXPECT_EQ(reply->status, 0x90);
  // Only the first three of the 15 id bytes count, as the length says.
  EXPECT_EQ(reply->unitId, (Bytes{0xA0, 0xA1, 0xA2}));
  EXPECT_EQ(reply->hostName, "unit");
  // A host name of all 20 bytes has no terminating zero.
  EXPECT_EQ(idn::DecodeScanResponse(ScanResponse(40, 0, std::string(20, 'n')))->hostName,
            std::string(20, 'n'));

  Bytes longer = ScanResponse(44, 1, "x");  // a later version's longer record
  // The bytes must grow with the size claimed; otherwise this would be refused like the record of
  // 41 below.
  longer.resize(4 + 44);
  EXPECT_TRUE(idn::DecodeScanResponse(longer).has_value());

  Bytes wrongCommand = ScanResponse(40, 1, "x");
  wrongCommand[0] = 0x13;
  Bytes cut = ScanResponse(40, 1, "x");
  cut.pop_back();
  // In order: another command, one byte missing, a record below the 40 bytes required, one that
  // claims a byte more than is there, an id longer than its 15-byte field, and a datagram shorter
  // than its header.
  for (const Bytes& bad : {wrongCommand, cut, ScanResponse(39, 1, "x"), ScanResponse(41, 1, "x"),
                           ScanResponse(40, 16, "x"), Bytes{0x11, 0, 0}})
    EXPECT_FALSE(idn::DecodeScanResponse(bad).has_value());
}

// Builds a service map whose counts of relays and services are independent of the entries really
// present. Entries are numbered from 1, named a, b, c and so on, and alternate between the types
// 0x01 and 0x80, so a test can tell which ones were decoded.
Bytes ServiceMap(std::uint8_t entrySize, std::uint8_t relays, std::uint8_t services,
                 std::size_t entriesThere) {
  Bytes bytes(8 + entrySize * entriesThere, 0);
  bytes[0] = 0x13;
  bytes[4] = 4;
  bytes[5] = entrySize;
  bytes[6] = relays;
  bytes[7] = services;
  for (std::size_t e = 0; e < entriesThere; ++e) {
    std::uint8_t* entry = bytes.data() + 8 + e * entrySize;
    entry[0] = std::uint8_t(e + 1);
    entry[1] = e % 2 ? 0x80 : 0x01;
    entry[4] = std::uint8_t('a' + e);
  }
  return bytes;
}

TEST(IdnPackets, ServiceMapsSkipRelaysAndRespectTheEntrySize) {
  // The second size has 8 bytes more in each entry. A decoder that stepped by a fixed 24 would
  // read the second and third entries from the wrong place.
  for (const std::uint8_t entrySize : {24, 32}) {
    const auto services = idn::DecodeServiceMapResponse(ServiceMap(entrySize, 1, 2, 3));
    ASSERT_TRUE(services.has_value());
    // Relays come first in the map: entry 1 is the relay and is skipped, which leaves entries 2
    // and 3.
    ASSERT_EQ(services->size(), 2u);
    EXPECT_EQ((*services)[0].serviceId, 2);
    EXPECT_EQ((*services)[0].serviceType, 0x80);
    EXPECT_EQ((*services)[0].name, "b");
    EXPECT_EQ((*services)[1].name, "c");
  }
  // One relay and three services promise four entries where three are there. The next two are an
  // entry size below 24 and a map that ends before its counts.
  EXPECT_FALSE(idn::DecodeServiceMapResponse(ServiceMap(24, 1, 3, 3)).has_value());
  EXPECT_FALSE(idn::DecodeServiceMapResponse(ServiceMap(23, 0, 1, 1)).has_value());
  EXPECT_FALSE(idn::DecodeServiceMapResponse(Bytes{0x13, 0, 0, 0, 4, 24}).has_value());
  // A map without entries is valid and gives an empty list, not a refusal.
  EXPECT_TRUE(idn::DecodeServiceMapResponse(ServiceMap(24, 0, 0, 0))->empty());
}

TEST(IdnPackets, PingAnswersCarryThePayloadBack) {
  Bytes answer = BytesOf(idn::PingRequest(3, 0xDEADBEEF));
  EXPECT_EQ(answer, (Bytes{0x08, 0x00, 0x00, 0x03, 0xDE, 0xAD, 0xBE, 0xEF}));
  // A request is not taken for an answer although its layout is the same: only the first byte,
  // 0x08 or 0x09, tells them apart.
  EXPECT_FALSE(idn::PingResponsePayload(answer).has_value());
  answer[0] = 0x09;
  EXPECT_EQ(idn::PingResponsePayload(answer), 0xDEADBEEFu);
  // With one byte gone the payload is no longer whole, so none is returned.
  answer.pop_back();
  EXPECT_FALSE(idn::PingResponsePayload(answer).has_value());
}

TEST(IdnPackets, StatusBitsInWords) {
  // Being realtime is no trouble to report, so it adds no word.
  EXPECT_EQ(IdnStatusText(idn::kRealtime), "");
  EXPECT_EQ(IdnStatusText(0xF1), "malfunction, offline, excluded, occupied");
  // The words keep a fixed order, whichever way the bits were combined.
  EXPECT_EQ(IdnStatusText(idn::kOccupied | idn::kMalfunction), "malfunction, occupied");
}

}  // namespace
}  // namespace vmb
