#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/IldaBuilder.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

using Writes = std::vector<RecordingPort::Write>;
using StartupParkTest = MainFormFixture;

TEST_F(StartupParkTest, WithoutDacDatTheNormDac08IsParkedAtBaseZero) {
  ASSERT_FALSE(std::filesystem::exists(appDir / "dac.dat"));
  StartForm();
  ASSERT_NE(recording, nullptr);
  // The centred, blanked Norm DAC 08 point, and nothing else before the window is used.
  EXPECT_EQ(recording->writes, (Writes{{0, 128}, {2, 5}, {0, 128}, {2, 9}, {2, 1}}));
}

TEST_F(StartupParkTest, ADac0832OnLpt1IsParkedWithItsDarkCentredPoint) {
  // BaseAddress 888 and DacType 1, the rest zero.
  std::vector<std::uint8_t> bytes(15, 0);
  bytes[0] = 0x78;
  bytes[1] = 0x03;
  bytes[2] = 0x01;
  WriteAllBytes(appDir / "dac.dat", bytes);
  StartForm();
  ASSERT_NE(recording, nullptr);
  EXPECT_EQ(recording->writes,
            (Writes{{888, 128}, {890, 2}, {888, 128}, {890, 4}, {888, 0}, {890, 8}}));
}

}  // namespace
}  // namespace vmb::test
