/*
 * Runs vmb's settings command against folders with known bytes and compares the files byte for
 * byte afterwards, along with the printed text or JSON, the exit code and stderr. The helpers
 * build the two binary files, dac.dat with a record of 15 bytes and PaletteTTL.dat with 257, and
 * start either the build tree's vmb, a copied one or an installed layout. Most of the checks turn
 * on one rule: a change that is refused or fails leaves the old files as they were. Exit code 2
 * stands for bad arguments and 1 for a folder or file that cannot be used.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include <filesystem>
#include <memory>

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
  // The flag takes offset 0, so the byte of colour k is at k + 1: colour 255 is at offset 256, the
  // last of 257 bytes.
  Bytes out{preview};
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

// 37 is odd, so the 256 entries are all different and a table that is shifted or has entries
// swapped cannot compare equal. Entry 16 is 592 & 0xFF = 80.
std::vector<std::uint8_t> Pattern() {
  std::vector<std::uint8_t> table(256);
  for (int k = 0; k < 256; ++k) table[std::size_t(k)] = std::uint8_t((k * 37) & 0xFF);
  return table;
}

// The arguments are taken by value because the subcommand and the folder are put in front of them.
CliResult Settings(const TempDir& dir, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"settings", "--settings", dir.path().string()});
  return RunVmb(arguments);
}

QJsonArray ArrayOf(const std::vector<std::uint8_t>& bytes) {
  QJsonArray array;
  for (std::uint8_t b : bytes) array.append(int(b));
  return array;
}

// The objects are compared whole, so a key added to or dropped from the JSON fails here as well.
// The swap byte 0x80 and the preview byte 3 must come out as 128 and 3: reading shows the stored
// byte and does not reduce it to 0 or 1. With no output.dat in the folder the output reads as
// parallel.
TEST(VmbSettings, PrintsEveryFieldOfBothFiles) {
  TempDir dir;
  WriteAllBytes(dir / "dac.dat", DacFileBytes({888, Dac0832, 1.5f, 250, 0, 1, 0x80}));
  WriteAllBytes(dir / "PaletteTTL.dat", TtlFile(3, Pattern()));
  const CliResult r = Settings(dir, {"--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ParseJsonLine(r.out), (QJsonObject{{"output", "parallel"},
                                               {"baseAddress", 888},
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

  // The last expected line is the table row that starts at colour 16: 16, 17 and 18 times 37,
  // modulo 256, are 80, 117 and 154.
  const CliResult text = Settings(dir, {});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  for (const char* line :
       {"port: LPT1 (base address 888)", "dac: 1 (DAC0832)", "speed factor: 1.5",
        "point delay: 250", "swap-xy: 128", "ttl-preview: 3", "  16:  80 117 154"})
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
}

TEST(VmbSettings, AFreshFolderReadsAsZeroAndIsLeftEmpty) {
  TempDir dir;
  const CliResult r = Settings(dir, {"--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QJsonObject settings = ParseJsonLine(r.out);
  // The default of -1 tells a missing or non-numeric value from a real 0. Address 0 belongs to no
  // named port, hence the null below.
  EXPECT_EQ(settings["baseAddress"].toInt(-1), 0);
  EXPECT_TRUE(settings["port"].isNull());
  EXPECT_EQ(settings["dacName"].toString(), "Norm DAC 08");
  EXPECT_EQ(settings["ttl"].toArray(), ArrayOf(std::vector<std::uint8_t>(256, 0)));
  EXPECT_TRUE(fs::is_empty(dir.path())) << "reading writes nothing";
}

TEST(VmbSettings, WithoutSettingsItReadsThePortableCopysOwnFolder) {
  TempDir dir;
  const fs::path copy = dir / "vmb";
  fs::copy_file(VmbPath(), copy);
  // An empty pangolin.dat beside the program is enough here for its folder to be taken as a
  // portable copy's.
  WriteAllBytes(dir / "pangolin.dat", {});
  WriteAllBytes(dir / "dac.dat", DacFileBytes({632, LaserControllerPwm, 0, 0, 0, 0, 0}));
  const CliResult r = RunProgram(copy.string(), {"settings", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ParseJsonLine(r.out)["port"].toString(), "LPT2");
  EXPECT_EQ(ParseJsonLine(r.out)["dacName"].toString(), "Laser Controller PWM");
  // Reading settings does not create the file that is missing.
  EXPECT_FALSE(fs::exists(dir / "PaletteTTL.dat"));
  const CliResult text = RunProgram(copy.string(), {"settings"});
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
            "Settings folder: " + dir.path().string() + " (portable copy)");
}

// vmb installed under `prefix` (bin/vmb, share/vortimundelbrasque/ with the data files), run
// through env(1) with `environment` (its arguments before the program).
CliResult RunInstalledWith(const TempDir& prefix, const std::vector<std::string>& environment,
                           const std::vector<std::string>& arguments) {
  // The helper returns the whole command line, program first, while RunProgram wants the program
  // and its arguments apart.
  const std::vector<std::string> command =
      InstalledVmbCommandWith(prefix.path(), environment, arguments);
  return RunProgram(command.front(), {command.begin() + 1, command.end()});
}

// The same with XDG_CONFIG_HOME set to `config` and TMPDIR to prefix/tmp.
CliResult RunInstalled(const TempDir& prefix, const fs::path& config,
                       const std::vector<std::string>& arguments) {
  const std::vector<std::string> command = InstalledVmbCommand(prefix.path(), config, arguments);
  return RunProgram(command.front(), {command.begin() + 1, command.end()});
}

// The first change makes the folder under XDG_CONFIG_HOME and fills it with the installed data
// files. The second run is a new process, so the port it prints has to come from the disk.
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

// Directory iteration has no fixed order, so the names are sorted to compare with a written list.
// Subfolders are listed by name and not entered.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(VmbSettings, AConfigFolderThatCannotBeMadeIsToldAndCopiesOfTheInstalledDataUsed) {
  TempDir prefix, config;
  // A regular file stands where the configuration folder should be, so creating a folder below it
  // fails whatever the user's permissions are, even for root.
  WriteAllBytes(config / "blocked", {});
  const CliResult r = RunInstalled(prefix, config / "blocked", {"settings", "--json"});
  EXPECT_NE(r.err.find("vmb settings: Cannot create the settings folder " +
                       (config / "blocked/vortimundelbrasque").string()),
            std::string::npos)
      << r.err;
  // The settings files were made in a folder of copies under TMPDIR, gone once vmb ended;
  // nothing was written into the install.
  const fs::path used = ParseJsonLine(r.out)["settingsFolder"].toString().toStdString();
  // The folder has been removed by now, so its place is taken from the path in the JSON. Failing
  // to make the configuration folder is reported, yet reading still succeeds with exit code 0.
  EXPECT_EQ(used.parent_path(), prefix / "tmp");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Names(prefix / "tmp"), std::vector<std::string>{});
  EXPECT_EQ(Names(prefix / "share/vortimundelbrasque"),
            (std::vector<std::string>{"calibrate.dat", "pangolin.dat"}));
}

// Both commands that store settings must refuse with their own name in the message. The install is
// listed after each one, since its share folder is the one place left where a change could have
// gone.
TEST(VmbSettings, WithNoFolderToKeepThemAChangeIsRefusedAndNothingWrittenIntoTheInstall) {
  TempDir prefix;
  // No home, no configuration folder and no temporary folder to make one in.
  const std::vector<std::string> bare = {"-i", "PATH=/usr/bin:/bin", "TMPDIR=/nonexistent"};
  for (const std::vector<std::string>& change :
       {std::vector<std::string>{"settings", "--set", "port=LPT2"},
        std::vector<std::string>{"calibrate", "--save"}}) {
    SCOPED_TRACE(change[0]);
    const CliResult r = RunInstalledWith(prefix, bare, change);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("vmb " + change[0] + ": The settings cannot be changed"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Names(prefix / "share/vortimundelbrasque"),
              (std::vector<std::string>{"calibrate.dat", "pangolin.dat"}));
  }
}

// Reading leaves an empty folder empty; the first change is what brings in the data files.
TEST(VmbSettings, ANewFolderGivenGetsCopiesOfTheDataFilesWithItsFirstChange) {
  TempDir dir;
  const CliResult r = RunVmb({"settings", "--settings", dir.path().string(), "--set", "port=LPT1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The build tree's vmb carries the data files beside it, as an unpacked copy does.
  for (const char* name : {"pangolin.dat", "calibrate.dat"})
    EXPECT_EQ(ReadAllBytes(dir / name), ReadAllBytes(fs::path(VMB_DATA_DIR) / name)) << name;
}

// Each case starts from the same two files, applies its pairs in a single run and then compares
// both files whole. This shows that the named fields changed and also that every other byte, in
// either file, stayed.
TEST(VmbSettings, SetChangesTheFieldsThroughTheSaveCode) {
  const DacSettings before{888, NormDac08, 2.5f, 40, 0, 0, 0};
  struct Case {
    std::vector<std::string> pairs;
    DacSettings dac;
    std::vector<std::pair<std::size_t, std::uint8_t>> ttlBytes;  // offset in the file, value
  };
  // Gives a copy of the starting record with one case's change applied, so a case spells out just
  // the fields it expects to differ.
  const auto with = [&](auto change) {
    DacSettings s = before;
    change(s);
    return s;
  };
  // When a key is given twice the later value wins: lpt1, then 0x3BC, leaves 0x3BC. Port names and
  // colour letters are accepted in either case, and a DAC by its number or its name. The letters
  // add up as r = 2, g = 4 and b = 8, so rgb is 14 and GR is 6 in whatever order. Offsets are the
  // colour plus one, as ttl.64 goes to byte 65, and ttl-preview is byte 0.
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

    // The case's expected record is built even where only TTL keys are set; it then equals the
    // starting one, and dac.dat must be unchanged.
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

// Several values lie just past a limit: port 65536, DAC 3, colour 256 and TTL value 256. Others
// are near misses in spelling, such as "DAC 0832" with a space. The pair of a good and a bad
// change shows that all pairs are checked before the first write. The last case gives a pair
// without --set.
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
    // In an empty folder a refused change must not even bring in the copies of the data files.
    const CliResult fresh = Settings(dir, arguments);
    EXPECT_EQ(fresh.exitCode, 2);
    EXPECT_NE(fresh.err.find("vmb settings: "), std::string::npos) << fresh.err;
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // The same arguments again, now with both files present, to show that existing contents
    // survive the refusal.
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
    // The limit lasts for this block, so the run started inside it is held to 4096 bytes while the
    // file being rewritten has 8192. The later run and the reads are outside it.
    FileSizeLimit limit(4096);
    r = Settings(dir, {"--set", "port=LPT2"});
  }
  EXPECT_EQ(r.exitCode, 1);
  // rfind with position 0 looks at the start of the text alone, so the message has to begin this
  // way.
  EXPECT_EQ(r.err.rfind("vmb settings: File write error. ", 0), 0u) << r.err;
  EXPECT_EQ(ReadAllBytes(dir / "dac.dat"), old);

  // A settings folder that does not exist is reported as a write error too, with the same exit
  // code.
  const CliResult nowhere =
      RunVmb({"settings", "--settings", (dir / "no such folder").string(), "--set", "port=LPT2"});
  EXPECT_EQ(nowhere.exitCode, 1);
  EXPECT_NE(nowhere.err.find("File write error. "), std::string::npos) << nowhere.err;
}

// Each run reads a file, changes one field and writes the file back, so runs that overlapped
// without waiting for one another would undo each other's changes. All eight are started before
// the first is waited for. The colours differ from round to round, 1 to 7, 11 to 17 and 21 to 27,
// so a lost change shows as a 0 that no earlier round could have filled in.
TEST(VmbSettings, ChangesRunningAtOnceAllLand) {
  constexpr int kRuns = 8;
  TempDir dir;
  WriteAllBytes(dir / "dac.dat", DacFileBytes({888, NormDac08, 0, 0, 0, 0, 0}));
  WriteAllBytes(dir / "PaletteTTL.dat", TtlFile(0, std::vector<std::uint8_t>(256, 0)));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<VmbProcess>> runs;
    // Each run changes a key of its own, one of them in the other file.
    for (int k = 1; k <= kRuns; ++k) {
      const std::string pair = k == kRuns ? "swap-xy=" + std::to_string(round % 2)
                                          : "ttl." + std::to_string(k + 10 * round) + "=rgb";
      runs.push_back(std::make_unique<VmbProcess>(
          std::vector<std::string>{"settings", "--settings", dir.path().string(), "--set", pair}));
    }
    for (auto& run : runs) {
      const CliResult r = run->Wait();
      EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    const Bytes ttl = ReadAllBytes(dir / "PaletteTTL.dat");
    // The size is asserted first because the loop below indexes without a bounds check; its
    // highest offset is 1 + 7 + 20 = 28.
    ASSERT_EQ(ttl.size(), 257u);
    for (int k = 1; k < kRuns; ++k) EXPECT_EQ(ttl[std::size_t(1 + k + 10 * round)], 14) << k;
    // Offset 14 is the last byte of the 15-byte record, the swap field. It goes 0, 1, 0 over the
    // rounds, so rounds 1 and 2 each have to change it.
    EXPECT_EQ(ReadAllBytes(dir / "dac.dat").at(14), round % 2);
  }
}

// The change to dac.dat could be written by itself, so this shows that the two files change
// together or not at all. The message has to name the file that failed and say that nothing was
// changed.
TEST(VmbSettings, AChangeOfBothFilesThatCannotWriteTheSecondChangesNeither) {
  TempDir dir;
  const Bytes dac = DacFileBytes({888, NormDac08, 0, 0, 0, 0, 0});
  const Bytes ttl = TtlFile(0, Pattern());
  WriteAllBytes(dir / "dac.dat", dac);
  WriteAllBytes(dir / "PaletteTTL.dat", ttl);
  // The data files are there already: no copy of them runs into the limit.
  for (const char* name : {"pangolin.dat", "calibrate.dat"})
    fs::copy_file(fs::path(VMB_DATA_DIR) / name, dir / name);
  // dac.dat's 15 bytes fit under the limit, PaletteTTL.dat's 257 do not; the message does.
  CliOptions limited;
  limited.fileSizeLimit = 200;
  const CliResult r = RunVmb(
      {"settings", "--settings", dir.path().string(), "--set", "port=LPT2", "ttl.1=r"}, limited);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("PaletteTTL.dat: File too large"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("File too large; no settings file was changed"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAllBytes(dir / "dac.dat"), dac);
  EXPECT_EQ(ReadAllBytes(dir / "PaletteTTL.dat"), ttl);
  // Four entries are the two settings files and the two data files; a temporary or half-written
  // file left behind would make it more.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
}

TEST(VmbSettings, ASettingsFileLongerThanAMebibyteKeepsAllOfItsTail) {
  TempDir dir;
  Bytes old = DacFileBytes({888, NormDac08, 0, 0, 0, 0, 0});
  // k * 7 alone repeats every 256 bytes, so a block copied to the wrong place could go unnoticed.
  // The second term shifts the pattern by one every 4099 bytes: byte 0 is 0, but the byte one
  // mebibyte further on is 255.
  for (std::size_t k = 0; k < (3u << 20); ++k) old.push_back(std::uint8_t(k * 7 + k / 4099));
  WriteAllBytes(dir / "dac.dat", old);
  const CliResult r = Settings(dir, {"--set", "port=LPT2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Bytes expected = DacFileBytes({632, NormDac08, 0, 0, 0, 0, 0});
  // The record is the first 15 bytes; everything after them must be carried over unchanged.
  expected.insert(expected.end(), old.begin() + 15, old.end());
  EXPECT_EQ(ReadAllBytes(dir / "dac.dat"), expected);
}

// A link planted in the settings folder names a file elsewhere, or a file yet to be made.
TEST(VmbSettings, LinksInTheSettingsFolderAreNeitherReadNorFollowed) {
  TempDir dir;
  fs::create_directory(dir / "settings");
  const Bytes victim = DacFileBytes({888, Dac0832, 2.0f, 7, 1, 1, 1});
  WriteAllBytes(dir / "victim", victim);
  // This link leads to an existing file and the next one to a name that does not exist. Following
  // the first would read or overwrite the victim; writing through the second would create the
  // planted file.
  fs::create_symlink(dir / "victim", dir / "settings" / "dac.dat");
  fs::create_symlink(dir / "planted", dir / "settings" / "PaletteTTL.dat");
  const std::string folder = (dir / "settings").string();
  // A plain read and a change to either file must all fail, with the links in place throughout.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--set", "port=LPT2"}, {"--set", "ttl.1=r"}}) {
    std::vector<std::string> all{"settings", "--settings", folder};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const CliResult r = RunVmb(all);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find(": it is a symbolic link, not a regular file"), std::string::npos)
        << r.err;
  }
  EXPECT_EQ(ReadAllBytes(dir / "victim"), victim);
  EXPECT_FALSE(fs::exists(dir / "planted"));
  // The links must still be links, so they were not replaced by new regular files either.
  EXPECT_TRUE(fs::is_symlink(dir / "settings" / "dac.dat"));
  EXPECT_TRUE(fs::is_symlink(dir / "settings" / "PaletteTTL.dat"));
}

TEST(VmbSettings, AFolderOthersMayWriteInIsRefused) {
  TempDir dir;
  const Bytes dac = DacFileBytes({888, NormDac08, 0, 0, 0, 0, 0});
  WriteAllBytes(dir / "dac.dat", dac);
  // chmod sets the mode exactly, whereas a mode given when a folder is created is narrowed by the
  // umask.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  // Reading is refused as well as changing, and the file inside must keep its bytes.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--set", "port=LPT2"}}) {
    const CliResult r = Settings(dir, arguments);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find("Settings folder " + dir.path().string() +
                         " is refused: other users may write in it"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(ReadAllBytes(dir / "dac.dat"), dac);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
}

TEST(VmbSettings, TheOutputIsChosenAndKeptInOutputDat) {
  TempDir dir;
  const CliResult set = Settings(dir, {"--set", "output=idn:127.0.0.1:7300/2"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_NE(set.out.find("output: idn:127.0.0.1:7300/2\n"), std::string::npos) << set.out;
  // The file has a fixed 260 bytes: the kind, the port with its low byte first, the service, the
  // length of the host name, then the name padded with zeros. The port is 0x84 + 0x1C * 256 = 132
  // + 7168 = 7300, and the 9 is the length of 127.0.0.1. Behind the five leading bytes there is
  // room for a name of 255.
  Bytes expected(260, 0);
  expected[0] = 1;  // IDN
  expected[1] = 0x84;
  expected[2] = 0x1C;  // 7300
  expected[3] = 2;
  expected[4] = 9;
  const std::string host = "127.0.0.1";
  std::copy(host.begin(), host.end(), expected.begin() + 5);
  EXPECT_EQ(ReadAllBytes(dir / "output.dat"), expected);
  EXPECT_EQ(ParseJsonLine(Settings(dir, {"--json"}).out)["output"].toString(),
            "idn:127.0.0.1:7300/2");
  EXPECT_FALSE(fs::exists(dir / "dac.dat")) << "only the file of the key changes";

  ASSERT_EQ(Settings(dir, {"--set", "output=parallel"}).exitCode, 0);
  // Kind 0 is the parallel port, the value an absent output.dat also reads as.
  EXPECT_EQ(ReadAllBytes(dir / "output.dat").at(0), 0);
  // Each kind, its defaults left out when it is written back.
  for (const auto& [given, kept] : std::vector<std::pair<std::string, std::string>>{
           {"etherdream:10.0.0.5:7765", "etherdream:10.0.0.5"},
           {"etherdream:dac.local:9000", "etherdream:dac.local:9000"},
           {"helios", "helios"},
           {"helios:2", "helios:2"}}) {
    SCOPED_TRACE(given);
    const CliResult r = Settings(dir, {"--json", "--set", "output=" + given});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ParseJsonLine(r.out)["output"].toString().toStdString(), kept);
  }
  // Port and service 0 are refused along with port 70000, which does not fit in 16 bits. A service
  // belongs to idn alone, so etherdream:h/1 is wrong, and a Helios number has to stay below 256.
  // Each refusal lists the accepted forms.
  for (const char* wrong :
       {"output=idn:", "output=idn:host:0", "output=idn:host/0", "output=usb",
        "output=idn:host:70000", "output=etherdream:h/1", "output=helios:256", "output=helios:x"}) {
    const CliResult r = Settings(dir, {"--set", wrong});
    EXPECT_EQ(r.exitCode, 2) << wrong;
    EXPECT_NE(r.err.find("give parallel, idn:HOST[:PORT][/SERVICE], etherdream:HOST[:PORT] or "
                         "helios[:N]"),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace vmb::test
