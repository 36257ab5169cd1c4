#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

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

}  // namespace
}  // namespace vmb::test
