// What the IDN session sends, read by Wireshark's IDN dissector (Debian's tshark): every packet
// must decode as IDN and none may be malformed. Skipped where tshark is not installed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "output/idn/IdnOutput.h"
#include "support/IdnReceiver.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

// A capture file of IPv4 packets (link type 228), each datagram from 10.0.0.1 to the IDN port
// of 10.0.0.2, one microsecond apart.
std::string PcapOf(const std::vector<test::IdnDatagram>& datagrams) {
  std::string file;
  const auto put32 = [&](std::uint32_t value) {
    std::array<std::uint8_t, 4> bytes{};
    PutLittleEndian32(bytes.data(), value);
    file.append(bytes.begin(), bytes.end());
  };
  const auto put16 = [&](std::uint16_t value) {
    std::array<std::uint8_t, 2> bytes{};
    PutLittleEndian16(bytes.data(), value);
    file.append(bytes.begin(), bytes.end());
  };
  put32(0xA1B2C3D4);  // magic, microsecond times
  put16(2);
  put16(4);
  put32(0);  // time zone
  put32(0);  // accuracy
  put32(65535);
  put32(228);
  std::uint32_t micros = 0;
  for (const test::IdnDatagram& datagram : datagrams) {
    const std::size_t udpSize = 8 + datagram.bytes.size();
    const std::size_t ipSize = 20 + udpSize;
    std::vector<std::uint8_t> packet(ipSize, 0);
    packet[0] = 0x45;  // IPv4, 5 words of header
    PutBigEndian16(&packet[2], std::uint16_t(ipSize));
    packet[8] = 64;  // time to live
    packet[9] = 17;  // UDP
    const std::array<std::uint8_t, 8> addresses = {10, 0, 0, 1, 10, 0, 0, 2};
    std::copy(addresses.begin(), addresses.end(), packet.begin() + 12);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum += GetBigEndian16(&packet[i]);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    PutBigEndian16(&packet[10], std::uint16_t(~sum));
    PutBigEndian16(&packet[20], 40000);
    PutBigEndian16(&packet[22], idn::kPort);
    PutBigEndian16(&packet[24], std::uint16_t(udpSize));  // checksum 0: none
    std::copy(datagram.bytes.begin(), datagram.bytes.end(), packet.begin() + 28);
    put32(0);
    put32(++micros);
    put32(std::uint32_t(ipSize));
    put32(std::uint32_t(ipSize));
    file.append(packet.begin(), packet.end());
  }
  return file;
}

std::string OutputOf(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> chunk{};
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
    output.append(chunk.data(), n);
  ::pclose(pipe);
  return output;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(IdnWireshark, DissectorFindsEveryPacketWellFormed) {
  if (std::system("command -v tshark >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tshark is not installed";
  // A short show on the fake link: a one-point frame, a frame held long enough for void
  // messages and pings, a frame in fragments, the rest frame and the close.
  test::FakeIdnLink link;
  IdnOutput output({"10.0.0.2", idn::kPort, 1, ""}, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  test::CountingPacing pacing;
  std::vector<OutputPoint> points(1000);
  for (std::size_t i = 0; i < points.size(); ++i)
    points[i] = {.X = std::int16_t(i * 30),
                 .Y = std::int16_t(-std::int16_t(i)),
                 .Blanked = i % 2 == 0,
                 .Color = MakeRgb(255, 128, 0)};
  ASSERT_TRUE(output.Play({std::span(points).first(1), 1, 1000}, pacing));
  ASSERT_TRUE(output.Play({std::span(points).first(100), 5, 1000}, pacing));
  ASSERT_TRUE(output.Play({points, 1, 30000}, pacing));
  output.Rest();
  output.End();
  ASSERT_GT(link.assembler.voidMessages, 0);
  ASSERT_GT(link.assembler.pings, 0);

  test::TempDir dir;
  const std::string capture = (dir / "idn.pcap").string();
  std::ofstream(capture, std::ios::binary) << PcapOf(link.sent);
  const std::string decoded =
      OutputOf("tshark -n -r '" + capture + "' -V -d udp.port==7255,idn 2>&1");
  SCOPED_TRACE(decoded.substr(0, 4000));
  EXPECT_EQ(Occurrences(decoded, "Ilda Digital Network Protocol"), link.sent.size());
  EXPECT_EQ(Occurrences(decoded, "Malformed"), 0u);
  EXPECT_EQ(Occurrences(decoded, "Expert Info (Error"), 0u);
  EXPECT_EQ(Occurrences(decoded, "Expert Info (Warning"), 0u);
}

}  // namespace
}  // namespace vmb
