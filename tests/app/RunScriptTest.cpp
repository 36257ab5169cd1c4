#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;

// The run and test commands with stand-ins for cmake, ctest and cpack that only write down how
// they were called, and with no display, so that nothing is built and nothing starts.
class BuildCommands : public testing::Test {
 protected:
  BuildCommands() {
    fs::create_directory(bin);
    for (const char* tool : {"cmake", "ctest", "cpack"}) {
      const fs::path stand = bin / tool;
      std::ofstream(stand) << "#!/bin/sh\necho \"" << tool << " $*\" >> \"" << log.string()
                           << "\"\n";
      fs::permissions(stand, fs::perms::owner_all);
    }
  }

  // The build lines that a command's "cmake --build" calls wrote.
  std::vector<std::string> BuildLines(const std::string& script) {
    std::error_code ec;
    fs::remove(log, ec);
    const char* path = std::getenv("PATH");
    RunProgram("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"),
                                "FUZZ_BUILD_DIR=" + (dir / "fuzz").string(),
                                "PACKAGE_BUILD_DIR=" + (dir / "package").string(), "bash",
                                (root / "scripts" / script).string()});
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("cmake --build", 0) == 0) lines.push_back(line);
    return lines;
  }

  const fs::path root = fs::path(VMB_DATA_DIR).parent_path();
  TempDir dir;
  const fs::path bin = dir / "bin";
  const fs::path log = dir / "calls.log";
};

TEST_F(BuildCommands, TheRunCommandBuildsOnlyTheProgramAndVmb) {
  const std::vector<std::string> lines = BuildLines("run");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("cmake --build " + (root / "build" / "release").string()), 0u)
      << lines[0];
  const std::string targets = " --target vortimundelbrasque vmb";
  EXPECT_EQ(lines[0].substr(lines[0].size() - targets.size()), targets) << lines[0];
}

TEST_F(BuildCommands, TheTestCommandBuildsEverythingThenThePackageAndTheFuzzTargets) {
  const std::vector<std::string> lines = BuildLines("test");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].find("cmake --build " + (root / "build" / "test").string()), 0u) << lines[0];
  EXPECT_EQ(lines[0].find("--target"), std::string::npos) << lines[0];
  // The package's Release tree builds only what is installed; a package that is not made does
  // not stop the fuzz targets.
  EXPECT_EQ(lines[1].find("cmake --build " + (dir / "package").string()), 0u) << lines[1];
  const std::string installed = " --target vortimundelbrasque vmb vmb_desktop_files";
  EXPECT_EQ(lines[1].substr(lines[1].size() - installed.size()), installed) << lines[1];
  EXPECT_EQ(lines[2].find("cmake --build " + (dir / "fuzz").string()), 0u) << lines[2];
  const std::string targets = " --target vmb_fuzz";
  EXPECT_EQ(lines[2].substr(lines[2].size() - targets.size()), targets) << lines[2];
}

}  // namespace
}  // namespace vmb::test
