/*
 * Tests the conversions between ILDA bytes and values: coordinates, screen positions, headers,
 * points, the blanking bit and signed numbers as text. They work on single values without a reader
 * or a file. CoordFromBytes feeds ScreenPosition and also serves to check the points that
 * DecodePoint returns, so a change to its mapping shows up in several tests.
 */
#include <gtest/gtest.h>

#include "base/Text.h"
#include "ilda/IldaRecords.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

// Zero and positive values are moved up by 32767, negative ones by 32768. So 0 and -1 (0xFFFF)
// both give 32767, -2 gives 32766, and the range runs from 0 for -32768 to 65534 for 32767; 65535
// is not reached.
TEST(CoordFromBytes, MapsSignedCoordinatesOntoTheUnsignedRange) {
  struct Case {
    std::uint8_t high, low;
    std::int32_t expected;
  };
  for (const Case& c :
       {Case{0x00, 0x00, 32767}, Case{0xFF, 0xFF, 32767}, Case{0x80, 0x00, 0},
        Case{0x7F, 0xFF, 65534}, Case{0x00, 0x01, 32768}, Case{0xFF, 0xFE, 32766}}) {
    SCOPED_TRACE(testing::Message() << int(c.high) << ' ' << int(c.low));
    EXPECT_EQ(CoordFromBytes(c.high, c.low), c.expected);
  }
}

TEST(ScreenPosition, GivesColumnsAndFlippedRowsOnBothScales) {
  struct Case {
    std::uint8_t high, low;
    ScreenPoint preview, thumbnail;
  };
  // The column is the coordinate divided by 256 or 1024 and cut to a whole number, and the row is
  // 256 or 64 less that column. For 32767 this gives 127 and 129, or 31 and 33. Rows therefore run
  // from 1 to the full height, not from 0.
  for (const Case& c : {Case{0x00, 0x00, {127, 129}, {31, 33}}, Case{0x80, 0x00, {0, 256}, {0, 64}},
                        Case{0x7F, 0xFF, {255, 1}, {63, 1}}}) {
    SCOPED_TRACE(testing::Message() << int(c.high) << ' ' << int(c.low));
    const std::int32_t u = CoordFromBytes(c.high, c.low);
    EXPECT_EQ(ScreenPosition(u, u, FrameScale::Preview256), c.preview);
    EXPECT_EQ(ScreenPosition(u, u, FrameScale::Thumbnail64), c.thumbnail);
  }
}

IldaHeader HeaderWith(const char* signature, std::array<std::uint8_t, 3> reserved,
                      std::uint8_t format) {
  IldaHeader h;
  // Copies four characters by index and does not stop at a zero, so that a signature of four zero
  // bytes can be tested. The text must hold at least four.
  for (int i = 0; i < 4; ++i) h.Signature[i] = signature[i];
  h.Reserved = reserved;
  h.FormatCode = format;
  return h;
}

TEST(CheckHeader, AcceptsOnlyExactSignatureZeroReservedAndFormatUpToThree) {
  struct Case {
    const char* signature;
    std::array<std::uint8_t, 3> reserved;
    std::uint8_t format;
    HeaderCheck expected;
    const char* message;
  };
  // A bad signature is shown with its unprintable bytes as \x and two hex digits, so the doubled
  // backslashes stand for text in the message. A reserved byte other than zero counts as a bad
  // format code, since the message shows the four bytes together.
  for (const Case& c : {
           Case{"ILDA", {0, 0, 0}, 0, HeaderCheck::Ok, ""},
           Case{"ILDA", {0, 0, 0}, 3, HeaderCheck::Ok, ""},
           Case{"ilda",
                {0, 0, 0},
                0,
                HeaderCheck::BadSignature,
                "File open error. Bad ILDA identificator:ilda"},
           Case{"ILDB",
                {0, 0, 0},
                0,
                HeaderCheck::BadSignature,
                "File open error. Bad ILDA identificator:ILDB"},
           Case{"\0\0\0\0",
                {0, 0, 0},
                0,
                HeaderCheck::BadSignature,
                "File open error. Bad ILDA identificator:\\x00\\x00\\x00\\x00"},
           Case{"\xC9LD\x7F",
                {0, 0, 0},
                0,
                HeaderCheck::BadSignature,
                "File open error. Bad ILDA identificator:\\xC9LD\\x7F"},
           Case{"ILDA",
                {0, 0, 0},
                4,
                HeaderCheck::BadFormatCode,
                "File open error. Bad Format Code: 0 0 0 4"},
           Case{"ILDA",
                {1, 0, 0},
                0,
                HeaderCheck::BadFormatCode,
                "File open error. Bad Format Code: 1 0 0 0"},
           Case{"ILDA",
                {0, 1, 0},
                0,
                HeaderCheck::BadFormatCode,
                "File open error. Bad Format Code: 0 1 0 0"},
       }) {
    SCOPED_TRACE(c.message);
    const IldaHeader h = HeaderWith(c.signature, c.reserved, c.format);
    EXPECT_EQ(CheckHeader(h), c.expected);
    EXPECT_EQ(HeaderCheckMessage(h), c.message);
  }
}

TEST(IldaHeader, EncodesAndDecodesEveryFieldBigEndian) {
  IldaHeader h = HeaderWith("ILDA", {0, 0, 0}, 1);
  h.FrameName = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  h.CompanyName = {'1', '2', '3', '4', '5', '6', '7', '8'};
  h.PointCount = 0x1234;
  // The top bit is set, so a sign carried along in decoding would change the value.
  h.FrameNumber = 0xABCD;
  h.TotalFrames = 300;
  h.ScannerHead = 7;
  h.Future = 9;
  std::array<std::uint8_t, kHeaderSize> bytes{};
  EncodeHeader(h, bytes);
  EXPECT_EQ(bytes[24], 0x12);
  EXPECT_EQ(bytes[25], 0x34);
  // 300 is 0x012C, high byte first.
  EXPECT_EQ(bytes[28], 0x01);
  EXPECT_EQ(bytes[29], 0x2C);
  const IldaHeader back = DecodeHeader(bytes);
  EXPECT_EQ(back.Signature, h.Signature);
  EXPECT_EQ(back.FrameName, h.FrameName);
  EXPECT_EQ(back.CompanyName, h.CompanyName);
  EXPECT_EQ(back.PointCount, h.PointCount);
  EXPECT_EQ(back.FrameNumber, h.FrameNumber);
  EXPECT_EQ(back.TotalFrames, h.TotalFrames);
  EXPECT_EQ(back.ScannerHead, 7);
  EXPECT_EQ(back.Future, 9);
}

TEST(DecodePoint, ReadsStatusAndColourAfterZOnlyFor3D) {
  // Z fills bytes 4 and 5 of the 3D record and is missing from the 2D one, which moves status and
  // colour from 6 and 7 to 4 and 5. Reading this record as 2D would give status 0x12.
  const std::uint8_t r3[8] = {0x7F, 0xFF, 0x80, 0x00, 0x12, 0x34, 0x40, 5};
  const std::uint8_t r2[6] = {0x7F, 0xFF, 0x80, 0x00, 0xC0, 6};
  const IldaPoint p3 = DecodePoint(r3, 0);
  const IldaPoint p2 = DecodePoint(r2, 1);
  EXPECT_EQ(CoordFromBytes(p3.XHigh, p3.XLow), 65534);
  EXPECT_EQ(CoordFromBytes(p3.YHigh, p3.YLow), 0);
  EXPECT_EQ(p3.Status, 0x40);
  EXPECT_EQ(p3.ColorIndex, 5);
  EXPECT_EQ(p2.Status, 0xC0);
  EXPECT_EQ(p2.ColorIndex, 6);
}

TEST(Blanking, OnlyBitSixBlanks) {
  // Bit 7 alone does not blank, and in 0xC0 it does not keep bit 6 from doing so.
  EXPECT_FALSE(IsBlanked(0x80));
  EXPECT_TRUE(IsBlanked(0x40));
  EXPECT_TRUE(IsBlanked(0xC0));
  EXPECT_FALSE(IsBlanked(0x00));
}

TEST(SignedText, PutsABlankInThePlaceOfTheSign) {
  EXPECT_EQ(SignedText(25), " 25");
  EXPECT_EQ(SignedText(0), " 0");
  EXPECT_EQ(SignedText(-5), "-5");
}

}  // namespace
}  // namespace vmb
