// The Helios DAC's transfers byte by byte: points at the extremes of both axes and through the
// axis options, the trailer, the point counts the firmware refuses, frames split above 4,095
// points and thinned above 65,535 points per second, the control requests and their answers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "output/helios/HeliosPackets.h"

namespace vmb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the same two steps as a frame's encoding, PointOf for the values and PutPoint for the
// bytes, so that one point can be checked without a trailer.
Bytes PointBytes(const OutputPoint& point, const idn::Axes& axes = {}) {
  Bytes bytes(helios::kPointSize);
  helios::PutPoint(bytes.data(), helios::PointOf(point, axes));
  return bytes;
}

// A span has no comparison of its own, so its bytes are copied into a vector for the checks.
Bytes BytesOf(std::span<const std::uint8_t> span) {
  return {span.begin(), span.end()};
}

// `count` lit points whose 12-bit X is their place in the frame (modulo 4,096), Y at the centre.
std::vector<OutputPoint> Numbered(int count) {
  std::vector<OutputPoint> points(count);
  // Sixteen steps of the 16-bit axis make one 12-bit step, so point i packs to X = i. Point 2,500
  // has X = 40,000 - 32,768 = 7,232 and packs to 0x9C4. The largest value, 32,752, still fits 16
  // bits.
  for (int i = 0; i < count; ++i)
    points[i] = {.X = std::int16_t(i % 4096 * 16 - 32768), .Y = 0, .Color = MakeRgb(1, 2, 3)};
  return points;
}

TEST(HeliosPackets, PointsAtTheExtremesPackTwelveBitsOfEachAxis) {
  struct Case {
    std::int16_t x, y;
    Bytes position;
  };
  // Each axis is shifted up by 32,768 and loses its low four bits: -1 becomes 0x7FFF and then
  // 0x7FF, 16 becomes 0x8010 and then 0x801. The two share three bytes, the middle one holding X's
  // low four bits and Y's high four: 7F F8 01.
  for (const Case& c :
       {Case{-32768, 32767, {0x00, 0x0F, 0xFF}}, Case{32767, -32768, {0xFF, 0xF0, 0x00}},
        Case{0, 0, {0x80, 0x08, 0x00}}, Case{-1, 16, {0x7F, 0xF8, 0x01}}}) {
    SCOPED_TRACE(testing::Message() << c.x << ' ' << c.y);
    Bytes lit = c.position, dark = c.position;
    lit.insert(lit.end(), {0x12, 0x34, 0x56, 0xFF});
    // Blanking clears the intensity along with the three colours, but the position is still sent.
    dark.insert(dark.end(), {0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(PointBytes({.X = c.x, .Y = c.y, .Color = MakeRgb(0x12, 0x34, 0x56)}), lit);
    EXPECT_EQ(PointBytes({.X = c.x, .Y = c.y, .Blanked = true, .Color = MakeRgb(0x12, 0x34, 0x56)}),
              dark);
  }
}

TEST(HeliosPackets, AxisOptionsInvertThenSwap) {
  // Without options X is 0x83E and Y is 0x783; inverted they are 0x7C1 and 0x87C.
  const OutputPoint point{.X = 1000, .Y = -2000, .Blanked = true};
  struct Case {
    idn::Axes axes;
    Bytes position;
  };
  // Inverting X and swapping is the case that fixes the order: X turns into 0x7C1 first and then
  // moves to the second place, giving 78 37 C1. Swapping first would invert the old Y and give 87
  // C8 3E.
  for (const Case& c : {Case{{false, false, false}, {0x83, 0xE7, 0x83}},
                        Case{{true, false, false}, {0x7C, 0x17, 0x83}},
                        Case{{false, true, false}, {0x83, 0xE8, 0x7C}},
                        Case{{false, false, true}, {0x78, 0x38, 0x3E}},
                        Case{{true, false, true}, {0x78, 0x37, 0xC1}},
                        Case{{true, true, true}, {0x87, 0xC7, 0xC1}}}) {
    SCOPED_TRACE(testing::Message() << c.axes.invertX << c.axes.invertY << c.axes.swapXY);
    Bytes expected = c.position;
    expected.insert(expected.end(), 4, 0x00);
    EXPECT_EQ(PointBytes(point, c.axes), expected);
  }
  DacSettings dac;
  dac.InvertX = 2;  // any byte but 0 sets an option
  dac.SwapXY = 1;
  EXPECT_EQ(PointBytes(point, idn::Axes::Of(dac)),
            (Bytes{0x78, 0x37, 0xC1, 0x00, 0x00, 0x00, 0x00}));
}

TEST(HeliosPackets, FrameIsItsPointsThenRateCountAndFlags) {
  const std::vector<OutputPoint> points = {
      {.X = -32768, .Y = 32767, .Color = MakeRgb(255, 0, 128)},
      {.X = 0, .Y = 0, .Blanked = true, .Color = MakeRgb(255, 255, 255)},
      {.X = 32767, .Y = -32768, .Color = MakeRgb(0, 10, 20)}};
  helios::Frames frames;
  frames.Encode(points, 30000, {});
  ASSERT_EQ(frames.Count(), 1u);
  // Seven bytes a point, then five of trailer: 30,000 as 30 75, the count 3 as 03 00, and no
  // flags.
  EXPECT_EQ(BytesOf(frames[0]), (Bytes{0x00, 0x0F, 0xFF, 0xFF, 0x00, 0x80, 0xFF,  //
                                       0x80, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,  //
                                       0xFF, 0xF0, 0x00, 0x00, 0x0A, 0x14, 0xFF,  //
                                       0x30, 0x75, 0x03, 0x00, 0x00}));
  Bytes trailer(helios::kTrailerSize);
  // The highest rate and count the trailer is given here; the two flags are separate bits and join
  // to 0x03.
  helios::PutTrailer(trailer.data(), 65535, 4095, helios::kStartAtOnce | helios::kPlayOnce);
  EXPECT_EQ(trailer, (Bytes{0xFF, 0xFF, 0xFF, 0x0F, 0x03}));
}

TEST(HeliosPackets, CountTheFirmwareRefusesGoesOnePointShortAtARateThatKeepsItsTime) {
  struct Case {
    std::size_t points;
    std::int32_t rate;
    std::size_t sent;
    std::uint16_t sentRate;
  };
  // The refused counts 45, 109 and 4,077 would make frames of 320, 768 and 28,544 bytes, all
  // multiples of 64. The rate shrinks with the count and is rounded to the nearest: 30,000 x 108 /
  // 109 = 29,724.8 gives 29,725, and 7 x 44 / 45 = 6.8 stays at 7.
  for (const Case& c :
       {Case{44, 30000, 44, 30000}, Case{45, 30000, 44, 29333}, Case{46, 30000, 46, 30000},
        Case{109, 30000, 108, 29725}, Case{110, 30000, 110, 30000}, Case{4077, 20000, 4076, 19995},
        Case{45, 7, 44, 7}}) {
    SCOPED_TRACE(c.points);
    EXPECT_EQ(helios::FirmwareCannotTake(c.points), c.points != c.sent);
    const std::vector<helios::Piece> pieces = helios::PlanFrame(c.points, c.rate);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].count, c.sent);
    EXPECT_EQ(pieces[0].rate, c.sentRate);
  }
  // The bytes: the first 44 points, and the trailer names 44 at 29,333 (0x7295).
  const std::vector<OutputPoint> points = Numbered(45);
  helios::Frames frames;
  frames.Encode(points, 30000, {});
  ASSERT_EQ(frames.Count(), 1u);
  const Bytes bytes = BytesOf(frames[0]);
  ASSERT_EQ(bytes.size(), 44 * 7 + 5u);
  // The last sent point and the trailer. Its X is 43 (0x02B), so it is the 45th point, number 44,
  // that was dropped.
  EXPECT_EQ(Bytes(bytes.end() - 12, bytes.end()),
            (Bytes{0x02, 0xB8, 0x00, 0x01, 0x02, 0x03, 0xFF, 0x95, 0x72, 0x2C, 0x00, 0x00}));
}

TEST(HeliosPackets, LongFramesAreSplitIntoPiecesOfNearlyEqualSize) {
  struct Case {
    std::size_t points;
    std::vector<std::size_t> counts;
  };
  // The number of pieces is the count divided by 4,095, rounded up; what does not divide evenly
  // goes to the first pieces. So 8,191 needs three, the first one point longer.
  for (const Case& c : {Case{1, {1}}, Case{4095, {4095}}, Case{4096, {2048, 2048}},
                        Case{5000, {2500, 2500}}, Case{8191, {2731, 2730, 2730}},
                        Case{8154, {4076, 4076}},  // two pieces of 4,077 the firmware refuses
                        Case{30000, {3750, 3750, 3750, 3750, 3750, 3750, 3750, 3750}}}) {
    SCOPED_TRACE(c.points);
    std::vector<std::size_t> counts, firsts, expectedFirsts;
    std::size_t first = 0;
    for (const helios::Piece& piece : helios::PlanFrame(c.points, 20000)) {
      counts.push_back(piece.count);
      firsts.push_back(piece.first);
      EXPECT_EQ(piece.step, 1u);
      EXPECT_EQ(piece.rate, piece.count == 4076 ? 19995 : 20000);
      expectedFirsts.push_back(first);
      // A shortened piece still stands for 4,077 points of the frame. The next one starts after
      // all of them, not at the dropped point, which would shift the rest of the picture in time.
      first += piece.count == 4076 ? 4077 : piece.count;
    }
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(firsts, expectedFirsts);
    EXPECT_EQ(first, c.points);
  }
  const std::vector<OutputPoint> points = Numbered(5000);
  helios::Frames frames;
  frames.Encode(points, 20000, {});
  ASSERT_EQ(frames.Count(), 2u);
  // Point 2,500 (12-bit X 0x9C4) opens the second piece of 2,500 points
  // (0x09C4) at 20,000 (0x4E20).
  const Bytes second = BytesOf(frames[1]);
  ASSERT_EQ(second.size(), 2500 * 7 + 5u);
  EXPECT_EQ(Bytes(second.begin(), second.begin() + 3), (Bytes{0x9C, 0x48, 0x00}));
  EXPECT_EQ(Bytes(second.end() - 5, second.end()), (Bytes{0x20, 0x4E, 0xC4, 0x09, 0x00}));
  // The total covers the trailers too, one for each piece.
  EXPECT_EQ(frames.TotalBytes(), 2 * (2500 * 7 + 5u));
}

TEST(HeliosPackets, RatesAboveTheDacsHighestPlayEveryKthPointAtAKthOfTheRate) {
  struct Case {
    std::int32_t rate;
    std::size_t step;
    std::uint16_t sentRate;
  };
  // The step is the smallest that brings the rate down to 65,535 or less: 131,071 halved is still
  // just above it, so it takes 3. The divided rate loses its fraction, 43,690.3 becoming 43,690.
  for (const Case& c :
       {Case{7, 1, 7}, Case{65535, 1, 65535}, Case{65536, 2, 32768}, Case{100000, 2, 50000},
        Case{131071, 3, 43690}, Case{255000, 4, 63750}, Case{2000000000, 30519, 65533}}) {
    SCOPED_TRACE(c.rate);
    const std::vector<helios::Piece> pieces = helios::PlanFrame(1000, c.rate);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].step, c.step);
    EXPECT_EQ(pieces[0].rate, c.sentRate);
    // Rounded up, because point 0 is always sent: at a step of 30,519 a frame of 1,000 points
    // still keeps that one.
    EXPECT_EQ(pieces[0].count, (1000 + c.step - 1) / c.step);
  }
  // 30,000 points at 200,000: every 4th at 50,000, in two pieces of 3,750.
  const std::vector<helios::Piece> split = helios::PlanFrame(30000, 200000);
  ASSERT_EQ(split.size(), 2u);
  // The piece's start counts points of the original frame, while its count is of points sent:
  // 3,750 sent at a step of 4 cover 15,000.
  EXPECT_EQ(split[1].first, 15000u);
  EXPECT_EQ(split[1].count, 3750u);
  EXPECT_EQ(split[1].rate, 50000);

  // Ten points at 100,000: points 0, 2, 4, 6, 8 at 50,000 (0xC350).
  helios::Frames frames;
  // The points are a temporary that is gone after this call, so the frames must hold their own
  // encoded bytes.
  frames.Encode(Numbered(10), 100000, {});
  ASSERT_EQ(frames.Count(), 1u);
  const Bytes bytes = BytesOf(frames[0]);
  ASSERT_EQ(bytes.size(), 5 * 7 + 5u);
  // Point 2i has X = 2i, whose low four bits sit above the high four of the centred Y, 0x8: for i
  // = 3 that is 0x68.
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(Bytes(bytes.begin() + 7 * i, bytes.begin() + 7 * i + 2),
              (Bytes{0x00, std::uint8_t(0x20 * i | 0x08)}))
        << i;
  EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end()), (Bytes{0x50, 0xC3, 0x05, 0x00, 0x00}));
  // An empty frame gives no piece at all, not one with a count of zero.
  EXPECT_TRUE(helios::PlanFrame(0, 30000).empty());
}

TEST(HeliosPackets, ControlRequestsAndTheirAnswers) {
  using A = std::array<std::uint8_t, 2>;
  EXPECT_EQ(helios::ControlMessage(helios::kStop), (A{0x01, 0x00}));
  EXPECT_EQ(helios::ControlMessage(helios::kShutter, 1), (A{0x02, 0x01}));
  EXPECT_EQ(helios::ControlMessage(helios::kShutter, 0), (A{0x02, 0x00}));
  EXPECT_EQ(helios::ControlMessage(helios::kStatus), (A{0x03, 0x00}));
  EXPECT_EQ(helios::ControlMessage(helios::kFirmwareVersion), (A{0x04, 0x00}));
  EXPECT_EQ(helios::ControlMessage(helios::kName), (A{0x05, 0x00}));

  // An answer starts with its request's code plus 0x80. Longer answers are taken, but a wrong
  // first byte or a missing value gives nothing, which differs from false, the DAC's answer that
  // it is not ready.
  EXPECT_EQ(helios::DecodeStatus(Bytes{0x83, 0x01}), true);
  EXPECT_EQ(helios::DecodeStatus(Bytes{0x83, 0x02, 0x00}), true);
  EXPECT_EQ(helios::DecodeStatus(Bytes{0x83, 0x00}), false);
  EXPECT_EQ(helios::DecodeStatus(Bytes{0x84, 0x01}), std::nullopt);
  EXPECT_EQ(helios::DecodeStatus(Bytes{0x83}), std::nullopt);

  EXPECT_EQ(helios::DecodeFirmwareVersion(Bytes{0x84, 0x78, 0x56, 0x34, 0x12}), 0x12345678u);
  EXPECT_EQ(helios::DecodeFirmwareVersion(Bytes{0x84, 0x78, 0x56, 0x34}), std::nullopt);
  EXPECT_EQ(helios::DecodeFirmwareVersion(Bytes{0x85, 0x78, 0x56, 0x34, 0x12}), std::nullopt);

  // The text ends at the first zero, so the x after it is left out.
  Bytes name = {0x85, 'L', 'a', 's', 'e', 'r', 0x00, 'x'};
  EXPECT_EQ(helios::DecodeName(name), "Laser");
  name.assign(40, 'n');
  name[0] = 0x85;
  EXPECT_EQ(helios::DecodeName(name), std::string(31, 'n'));  // 31 characters at the most
  EXPECT_EQ(helios::DecodeName(Bytes{0x83, 'L'}), std::nullopt);
}

TEST(HeliosPackets, TransferTimeOutGrowsWithItsSize) {
  EXPECT_EQ(helios::TransferTimeoutMs(helios::kControlSize), 9u);
  // The largest frame is 4,095 x 7 + 5 = 28,670 bytes. The division drops its remainder, giving
  // 895 and so 903 ms in all.
  EXPECT_EQ(helios::TransferTimeoutMs(helios::kMaxFrameSize), 8u + 28670 / 32);
}

}  // namespace
}  // namespace vmb
