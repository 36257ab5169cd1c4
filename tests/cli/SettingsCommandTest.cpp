#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>

#include "output/DacSettings.h"
#include "support/DacFile.h"
#include "support/FileSizeLimit.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// PaletteTTL.dat's bytes: the preview flag, then one byte per colour index.
Bytes TtlFile(std::uint8_t preview, const std::vector<std::uint8_t>& table) {
  Bytes out{preview};
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

std::vector<std::uint8_t> Pattern() {
  std::vector<std::uint8_t> table(256);
  for (int k = 0; k < 256; ++k) table[std::size_t(k)] = std::uint8_t((k * 37) & 0xFF);
  return table;
}

CliResult Settings(const TempDir& dir, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"settings", "--settings", dir.path().string()});
  return RunVmb(arguments);
}

QJsonArray ArrayOf(const std::vector<std::uint8_t>& bytes) {
  QJsonArray array;
  for (std::uint8_t b : bytes) array.append(int(b));
  return array;
}

TEST(VmbSettings, PrintsEveryFieldOfBothFiles) {
  TempDir dir;
  WriteAllBytes(dir / "dac.dat", DacFileBytes({888, Dac0832, 1.5f, 250, 0, 1, 0x80}));
  WriteAllBytes(dir / "PaletteTTL.dat", TtlFile(3, Pattern()));
  const CliResult r = Settings(dir, {"--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ParseJsonLine(r.out), (QJsonObject{{"baseAddress", 888},
                                               {"port", "LPT1"},
                                               {"dacType", 1},
                                               {"dacName", "DAC0832"},
                                               {"speedFactor", 1.5},
                                               {"pointDelay", 250},
                                               {"invertX", 0},
                                               {"invertY", 1},
                                               {"swapXY", 128},
                                               {"ttlPreview", 3},
                                               {"ttl", ArrayOf(Pattern())},
                                               {"settingsFolder", dir.path().c_str()}}));

  const CliResult text = Settings(dir, {});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  for (const char* line :
       {"port: LPT1 (base address 888)", "dac: 1 (DAC0832)", "speed factor: 1.5",
        "point delay: 250", "swap-xy: 128", "ttl-preview: 3", "  16:  80 117 154"})
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
}

TEST(VmbSettings, AFreshFolderGetsEmptyFilesThatReadAsZero) {
  TempDir dir;
  const CliResult r = Settings(dir, {"--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QJsonObject settings = ParseJsonLine(r.out);
  EXPECT_EQ(settings["baseAddress"].toInt(-1), 0);
  EXPECT_TRUE(settings["port"].isNull());
  EXPECT_EQ(settings["dacName"].toString(), "Norm DAC 08");
  EXPECT_EQ(settings["ttl"].toArray(), ArrayOf(std::vector<std::uint8_t>(256, 0)));
  for (const char* name : {"dac.dat", "PaletteTTL.dat"}) {
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(ReadAllBytes(dir / name).empty()) << name;
  }
}

TEST(VmbSettings, WithoutSettingsItReadsThePortableCopysOwnFolder) {
  TempDir dir;
  const fs::path copy = dir / "vmb";
  fs::copy_file(VmbPath(), copy);
  WriteAllBytes(dir / "pangolin.dat", {});
  WriteAllBytes(dir / "dac.dat", DacFileBytes({632, LaserControllerPwm, 0, 0, 0, 0, 0}));
  const CliResult r = RunProgram(copy.string(), {"settings", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ParseJsonLine(r.out)["port"].toString(), "LPT2");
  EXPECT_EQ(ParseJsonLine(r.out)["dacName"].toString(), "Laser Controller PWM");
  EXPECT_TRUE(fs::exists(dir / "PaletteTTL.dat"));
  const CliResult text = RunProgram(copy.string(), {"settings"});
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
            "Settings folder: " + dir.path().string() + " (portable copy)");
}

// vmb installed under `prefix` (bin/vmb, share/vortimundelbrasque/ with the data files), run
// with XDG_CONFIG_HOME set to `config` and TMPDIR to prefix/tmp.
CliResult RunInstalled(const TempDir& prefix, const fs::path& config,
                       const std::vector<std::string>& arguments) {
  const std::vector<std::string> command = InstalledVmbCommand(prefix.path(), config, arguments);
  return RunProgram(command.front(), {command.begin() + 1, command.end()});
}

TEST(VmbSettings, AnInstalledCopyKeepsItsSettingsInTheUsersConfigFolder) {
  TempDir prefix, config;
  const fs::path folder = config / "vortimundelbrasque";
  const CliResult set = RunInstalled(prefix, config.path(), {"settings", "--set", "port=LPT2"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.out.substr(0, set.out.find('\n')),
            "Settings folder: " + folder.string() + " (the user's settings)");
  EXPECT_EQ(ReadAllBytes(folder / "pangolin.dat"),
            ReadAllBytes(fs::path(VMB_DATA_DIR) / "pangolin.dat"));
  EXPECT_EQ(ReadAllBytes(folder / "calibrate.dat"),
            ReadAllBytes(fs::path(VMB_DATA_DIR) / "calibrate.dat"));
  EXPECT_FALSE(fs::exists(prefix / "bin/dac.dat"));
  const CliResult again = RunInstalled(prefix, config.path(), {"settings", "--json"});
  EXPECT_EQ(ParseJsonLine(again.out)["port"].toString(), "LPT2");
  EXPECT_EQ(ParseJsonLine(again.out)["settingsFolder"].toString().toStdString(), folder.string());
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(VmbSettings, AConfigFolderThatCannotBeMadeIsToldAndCopiesOfTheInstalledDataUsed) {
  TempDir prefix, config;
  WriteAllBytes(config / "blocked", {});
  const CliResult r = RunInstalled(prefix, config / "blocked", {"settings", "--json"});
  EXPECT_NE(r.err.find("vmb settings: Cannot create the settings folder " +
                       (config / "blocked/vortimundelbrasque").string()),
            std::string::npos)
      << r.err;
  // The settings files were made in a folder of copies under TMPDIR, gone once vmb ended;
  // nothing was written into the install.
  const fs::path used = ParseJsonLine(r.out)["settingsFolder"].toString().toStdString();
  EXPECT_EQ(used.parent_path(), prefix / "tmp");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Names(prefix / "tmp"), std::vector<std::string>{});
  EXPECT_EQ(Names(prefix / "share/vortimundelbrasque"),
            (std::vector<std::string>{"calibrate.dat", "pangolin.dat"}));
}

TEST(VmbSettings, SetChangesTheFieldsThroughTheSaveCode) {
  const DacSettings before{888, NormDac08, 2.5f, 40, 0, 0, 0};
  struct Case {
    std::vector<std::string> pairs;
    DacSettings dac;
    std::vector<std::pair<std::size_t, std::uint8_t>> ttlBytes;  // offset in the file, value
  };
  const auto with = [&](auto change) {
    DacSettings s = before;
    change(s);
    return s;
  };
  for (const Case& c : {
           Case{{"port=LPT2"}, with([](DacSettings& s) { s.BaseAddress = 632; }), {}},
           Case{{"port=lpt1", "port=0x3BC"},
                with([](DacSettings& s) { s.BaseAddress = 0x3BC; }),
                {}},
           Case{{"port=632", "dac=DAC0832"},
                with([](DacSettings& s) {
                  s.BaseAddress = 632;
                  s.DacType = Dac0832;
                }),
                {}},
           Case{{"dac=Laser Controller PWM", "invert-x=1", "swap-xy=1"},
                with([](DacSettings& s) {
                  s.DacType = LaserControllerPwm;
                  s.InvertX = 1;
                  s.SwapXY = 1;
                }),
                {}},
           Case{{"dac=2", "invert-y=1", "ttl.0=rgb"},
                with([](DacSettings& s) {
                  s.DacType = LaserControllerPwm;
                  s.InvertY = 1;
                }),
                {{1, 14}}},
           Case{{"ttl.255=255", "ttl.64=b", "ttl.3=GR", "ttl-preview=1"},
                before,
                {{256, 255}, {65, 8}, {4, 6}, {0, 1}}},
       }) {
    SCOPED_TRACE(c.pairs.front());
    TempDir dir;
    Bytes dacFile = DacFileBytes(before);
    dacFile.push_back(0x5A);  // a byte behind the record stays
    WriteAllBytes(dir / "dac.dat", dacFile);
    const Bytes ttlFile = TtlFile(0, Pattern());
    WriteAllBytes(dir / "PaletteTTL.dat", ttlFile);

    std::vector<std::string> arguments{"--set"};
    arguments.insert(arguments.end(), c.pairs.begin(), c.pairs.end());
    const CliResult r = Settings(dir, arguments);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    Bytes expectedDac = DacFileBytes(c.dac);
    expectedDac.push_back(0x5A);
    EXPECT_EQ(ReadAllBytes(dir / "dac.dat"), expectedDac);
    Bytes expectedTtl = ttlFile;
    for (const auto& [at, value] : c.ttlBytes) expectedTtl[at] = value;
    EXPECT_EQ(ReadAllBytes(dir / "PaletteTTL.dat"), expectedTtl);
    // What is printed afterwards is what a fresh read gives.
    EXPECT_EQ(r.out, Settings(dir, {}).out);
  }
}

TEST(VmbSettings, AKeyOrValueItDoesNotKnowWritesNothing) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--set", "colour=1"},
           {"--set", "port=LPT3"},
           {"--set", "port=65536"},
           {"--set", "port="},
           {"--set", "dac=3"},
           {"--set", "dac=-1"},
           {"--set", "dac=DAC 0832"},
           {"--set", "invert-x=2"},
           {"--set", "swap-xy=yes"},
           {"--set", "ttl-preview=-1"},
           {"--set", "ttl.256=r"},
           {"--set", "ttl.x=r"},
           {"--set", "ttl.1=rx"},
           {"--set", "ttl.1=256"},
           {"--set", "ttl.1="},
           {"--set", "port"},
           {"--set", "=1"},
           // A good change does not go through beside a bad one.
           {"--set", "port=LPT2", "dac=9"},
           {"port=LPT2"},
       }) {
    SCOPED_TRACE(arguments.back());
    TempDir dir;
    const CliResult fresh = Settings(dir, arguments);
    EXPECT_EQ(fresh.exitCode, 2);
    EXPECT_NE(fresh.err.find("vmb settings: "), std::string::npos) << fresh.err;
    EXPECT_TRUE(fs::is_empty(dir.path()));

    const Bytes dac = DacFileBytes({888, 1, 0, 0, 0, 0, 0});
    WriteAllBytes(dir / "dac.dat", dac);
    WriteAllBytes(dir / "PaletteTTL.dat", TtlFile(0, Pattern()));
    EXPECT_EQ(Settings(dir, arguments).exitCode, 2);
    EXPECT_EQ(ReadAllBytes(dir / "dac.dat"), dac);
    EXPECT_EQ(ReadAllBytes(dir / "PaletteTTL.dat"), TtlFile(0, Pattern()));
  }
}

TEST(VmbSettings, AFailedWriteExitsOneAndLeavesTheOldFileWhole) {
  TempDir dir;
  // Long enough behind the record that its new copy runs into the limit, while the message
  // still fits.
  Bytes old = DacFileBytes({888, 0, 0, 0, 0, 0, 0});
  old.resize(8192, 0xEE);
  WriteAllBytes(dir / "dac.dat", old);
  CliResult r;
  {
    FileSizeLimit limit(4096);
    r = Settings(dir, {"--set", "port=LPT2"});
  }
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("vmb settings: File write error. ", 0), 0u) << r.err;
  EXPECT_EQ(ReadAllBytes(dir / "dac.dat"), old);

  const CliResult nowhere =
      RunVmb({"settings", "--settings", (dir / "no such folder").string(), "--set", "port=LPT2"});
  EXPECT_EQ(nowhere.exitCode, 1);
  EXPECT_NE(nowhere.err.find("File write error. "), std::string::npos) << nowhere.err;
}

}  // namespace
}  // namespace vmb::test
