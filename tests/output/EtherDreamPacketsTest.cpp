// The Ether Dream's messages byte by byte: the commands and points the program sends, and what
// it makes of the answers and broadcasts it gets, short and hostile ones included.
#include <gtest/gtest.h>

#include <vector>

#include "output/etherdream/EtherDreamPackets.h"

namespace vmb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies a command's fixed array into a vector, so that commands of different lengths compare
// against one expected type and gtest can print both sides.
template <std::size_t N>
Bytes BytesOf(const std::array<std::uint8_t, N>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(EtherDreamPackets, CommandsFieldByField) {
  using namespace etherdream;
  EXPECT_EQ(BytesOf(SimpleCommand(kPrepare)), Bytes{'p'});
  EXPECT_EQ(BytesOf(SimpleCommand(kStop)), Bytes{'s'});
  EXPECT_EQ(BytesOf(SimpleCommand(kClearEmergencyStop)), Bytes{'c'});
  EXPECT_EQ(BytesOf(SimpleCommand(kPing)), Bytes{'?'});
  EXPECT_EQ(BytesOf(SimpleCommand(kVersion)), Bytes{'v'});
  // Both numbers go low byte first: 0x1234 in two bytes as 34 12, then 30,000 (0x7530) in four as
  // 30 75 00 00.
  EXPECT_EQ(BytesOf(BeginCommand(0x1234, 30000)), (Bytes{'b', 0x34, 0x12, 0x30, 0x75, 0x00, 0x00}));
  // 100,000 is 0x186A0 and would not fit 16 bits, so a rate cut to two bytes would fail here.
  EXPECT_EQ(BytesOf(QueueRateCommand(100000)), (Bytes{'q', 0xA0, 0x86, 0x01, 0x00}));
}

TEST(EtherDreamPackets, DataCommandAndPointsFieldByField) {
  using namespace etherdream;
  // The negative Y shows the two's complement form: -2 is 0xFFFE, sent as FE FF.
  const OutputPoint lit{.X = 0x1234, .Y = -2, .Blanked = false, .Color = MakeRgb(0x10, 0x80, 0xFF)};
  const OutputPoint dark{.X = -32768, .Y = 32767, .Blanked = true, .Color = MakeRgb(255, 255, 255)};
  Bytes out = {0xEE};  // a command before it stays as it is
  // The call appends the three header bytes and the room for both points, then points at the first
  // of them. That pointer leads into the vector, so nothing may be added to it until both points
  // are written.
  std::uint8_t* at = AddDataCommand(out, 2);
  PutPoint(at, PointOf(lit, {}, kTakeQueuedRate));
  // White but blanked: the colour must not leak through, and the intensity goes to zero with it.
  // Without a third argument the control word is zero.
  PutPoint(at + kPointSize, PointOf(dark, {}));
  const Bytes expected = {
      0xEE,                                            // the command before
      'd',  0x02, 0x00,                                // two points
      0x00, 0x80,                                      // control: take the queued rate
      0x34, 0x12, 0xFE, 0xFF,                          // X, Y
      0x10, 0x10, 0x80, 0x80, 0xFF, 0xFF, 0xFF, 0xFF,  // red, green, blue x 257; intensity
      0x00, 0x00, 0x00, 0x00,                          // the spare words
      0x00, 0x00,                                      // control
      0x00, 0x80, 0xFF, 0x7F,                          // X, Y
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // blanked: all dark
      0x00, 0x00, 0x00, 0x00,
  };
  EXPECT_EQ(out, expected);
}

// Inverting maps v to -1 - v, not to -v, so -32768 becomes 32767 instead of overflowing, and 1000
// becomes -1001. With all three options set, the inverted pair (-1001, 32767) comes out swapped.
TEST(EtherDreamPackets, PointsGoThroughTheAxisOptions) {
  struct Case {
    idn::Axes axes;
    std::int16_t x, y;
  };
  const OutputPoint point{.X = 1000, .Y = -32768, .Color = MakeRgb(1, 2, 3)};
  for (const Case c :
       {Case{{false, false, false}, 1000, -32768}, Case{{true, false, false}, -1001, -32768},
        Case{{false, true, false}, 1000, 32767}, Case{{false, false, true}, -32768, 1000},
        Case{{true, true, true}, 32767, -1001}}) {
    const etherdream::Point out = etherdream::PointOf(point, c.axes);
    EXPECT_EQ(out.x, c.x);
    EXPECT_EQ(out.y, c.y);
    // A colour byte times 257 fills 16 bits evenly: 1 gives 257 and 255 would give 65535, the full
    // scale that a lit point's intensity has.
    EXPECT_EQ(out.red, 257);
    EXPECT_EQ(out.green, 514);
    EXPECT_EQ(out.blue, 771);
    EXPECT_EQ(out.intensity, 65535);
  }
}

// Twenty bytes: four single ones, four 16-bit words and two 32-bit ones, low byte first. So 02 80
// reads as 0x8002 and 30 75 00 00 as 30,000.
const Bytes kStatus = {0x01, 0x03, 0x02, 0x00, 0x01, 0x00, 0x02, 0x80, 0x04, 0x00,
                       0x08, 0x07, 0x30, 0x75, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12};
const etherdream::DacStatus kStatusFields{1, 3, 2, 0, 1, 0x8002, 4, 0x0708, 30000, 0x12345678};

TEST(EtherDreamPackets, ResponsesAndBroadcastsFieldByField) {
  using namespace etherdream;
  EXPECT_EQ(DecodeStatus(kStatus), kStatusFields);
  Bytes response = {'F', 'd'};
  response.insert(response.end(), kStatus.begin(), kStatus.end());
  EXPECT_EQ(DecodeResponse(response), (Response{'F', 'd', kStatusFields}));

  // Sixteen bytes come before the status: six taken as they are, two 16-bit words, 08 07 for 1,800
  // and four bytes for 100,000. With the status that makes 36.
  Bytes broadcast = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC, 0x02, 0x00,
                     0x03, 0x00, 0x08, 0x07, 0xA0, 0x86, 0x01, 0x00};
  broadcast.insert(broadcast.end(), kStatus.begin(), kStatus.end());
  const Broadcast expected{{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}, 2, 3, 1800, 100000, kStatusFields};
  EXPECT_EQ(DecodeBroadcast(broadcast), expected);

  // Too short, or a datagram of another size: nothing is made of it.
  EXPECT_FALSE(DecodeStatus(std::span(kStatus).first(19)));
  EXPECT_FALSE(DecodeResponse(std::span(response).first(21)));
  EXPECT_FALSE(DecodeBroadcast(std::span(broadcast).first(35)));
  // One byte over, 37 in all, is refused just as 35 is: the length must match exactly.
  broadcast.push_back(0);
  EXPECT_FALSE(DecodeBroadcast(broadcast));
  EXPECT_FALSE(DecodeBroadcast({}));
}

TEST(EtherDreamPackets, VersionTextEndsAtItsFirstZeroOrItsBlanks) {
  // The field is 32 bytes; the 17 characters of text leave zeros behind them. Only the blanks at
  // the end are cut, those between the words stay.
  Bytes version(32, 0);
  const std::string text = "v1.2.3 build 7 \r\n";
  std::copy(text.begin(), text.end(), version.begin());
  EXPECT_EQ(etherdream::DecodeVersion(version), "v1.2.3 build 7");
  // With no zero in it the whole field is text, and reading must stop at its 32nd byte.
  EXPECT_EQ(etherdream::DecodeVersion(Bytes(32, 'x')), std::string(32, 'x'));
  EXPECT_FALSE(etherdream::DecodeVersion(Bytes(31, 'x')));
}

}  // namespace
}  // namespace vmb
