#include <gtest/gtest.h>

#include <cstdint>

#include "ilda/IldaRecords.h"
#include "output/DacPoint.h"

namespace vmb {
namespace {

// Every coordinate goes to the DACs as the high byte of the value drawing gives it, whether the
// point comes from its record or as outputs are handed it.
TEST(DacPoint, EveryCoordinateIsTheHighByteOfItsDrawnValue) {
  int wrong = 0;
  for (int v = -32768; v <= 32767; ++v) {
    const auto bits = std::uint16_t(v);
    const auto high = std::uint8_t(bits >> 8), low = std::uint8_t(bits & 0xFF);
    const auto expected = std::uint8_t(CoordFromBytes(high, low) / 256);
    const DacPoint fromRecord = ToDacPoint(IldaPoint{high, low, low, high, 0, 0}, Axes{});
    const DacPoint handedOn = ToDacPoint(OutputPoint{std::int16_t(v), 0, false, 0, 0, 0}, Axes{});
    wrong += fromRecord.x != expected || handedOn.x != expected ||
             fromRecord.y != std::uint8_t(CoordFromBytes(low, high) / 256);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(DacByteOf(0), 127);
  EXPECT_EQ(DacByteOf(-1), 127);
  EXPECT_EQ(DacByteOf(-32768), 0);
  EXPECT_EQ(DacByteOf(32767), 255);
}

}  // namespace
}  // namespace vmb
