/*
 * Checks which folder the program keeps its settings in and what it finds there. The choice goes
 * down a list: a given folder, a portable copy the user can write in, the user's configuration
 * folder, private copies under the temporary folder, and last the installed data itself, read
 * only. Each test builds a Machine, a small file system under one temporary folder, adjusts the
 * inputs and resolves them, so the real environment plays no part. Data files missing from the
 * chosen folder are copied in from the install, and files already there are kept.
 */
#include "app/SettingsFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/IldaBuilder.h"
#include "support/NormalUser.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The two files differ in content, so a copy made under the wrong name would be noticed.
const Bytes kInstalledPalette = {'6', '3', ' ', '1', '2', '7', '\r', '\n'};
const Bytes kInstalledPattern = {'I', 'L', 'D', 'A', 0, 0, 0, 1};

// An install (bin/ and share/vortimundelbrasque/ with both data files), a portable copy's
// folder, a home folder and a temporary folder, all under one temporary folder.
struct Machine {
  // Declared first because the paths below are built from it, and members are initialised in the
  // order of their declaration.
  TempDir root;
  fs::path bin = root / "usr/bin";
  fs::path data = root / "usr/share/vortimundelbrasque";
  fs::path portable = root / "unpacked";
  fs::path home = root / "home";
  fs::path tmp = root / "tmp";

  Machine() {
    for (const fs::path& folder : {bin, data, portable, home, tmp}) fs::create_directories(folder);
    WriteAllBytes(data / "pangolin.dat", kInstalledPalette);
    WriteAllBytes(data / "calibrate.dat", kInstalledPattern);
    // The presence of this file marks the folder as a portable copy. It is left empty, so that an
    // installed palette copied over it would show, and calibrate.dat is left out on purpose.
    WriteAllBytes(portable / "pangolin.dat", {});
  }

  // The values are positional: the first nullopt is the given folder and the second is
  // XDG_CONFIG_HOME. The data folder is worked out from `executableFolder`, so for the portable
  // copy it is a folder under the root that does not exist.
  SettingsFolderInputs Inputs(const fs::path& executableFolder) const {
    return {std::nullopt, executableFolder, InstalledDataFolder(executableFolder),
            std::nullopt, home.string(),    tmp};
  }

  // The names in a folder.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, and callers compare the names with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(SettingsFolder, IsChosenByTheRulesInOrder) {
  // All cases share this machine, so folders made by an earlier case are still there for the later
  // ones.
  Machine m;
  const fs::path given = m.root / "given";
  struct Case {
    const char* what;
    std::function<SettingsFolderInputs()> inputs;
    SettingsFolderKind kind;
    fs::path path;
  };
  const auto installed = [&] { return m.Inputs(m.bin); };
  // Makes a case's input function: it starts from the installed layout and applies one change.
  // `change` is captured by copy because the returned function runs later, in the loop, when this
  // parameter is gone.
  const auto with = [&](auto change) {
    return [&, change] {
      SettingsFolderInputs in = installed();
      change(in);
      return in;
    };
  };
  for (const Case& c : {
           Case{"given wins over a portable copy", with([&](SettingsFolderInputs& in) {
                  in.given = given;
                  in.executableFolder = m.portable;
                }),
                SettingsFolderKind::Given, given},
           Case{"a portable copy", [&] { return m.Inputs(m.portable); },
                SettingsFolderKind::Portable, m.portable},
           Case{"installed: ~/.config", installed, SettingsFolderKind::UserConfig,
                m.home / ".config/vortimundelbrasque"},
           Case{"installed: XDG_CONFIG_HOME", with([&](SettingsFolderInputs& in) {
                  in.xdgConfigHome = (m.root / "xdg").string();
                }),
                SettingsFolderKind::UserConfig, m.root / "xdg/vortimundelbrasque"},
           Case{"a relative XDG_CONFIG_HOME is ignored",
                with([](SettingsFolderInputs& in) { in.xdgConfigHome = "relative"; }),
                SettingsFolderKind::UserConfig, m.home / ".config/vortimundelbrasque"},
           Case{"an empty XDG_CONFIG_HOME is ignored",
                with([](SettingsFolderInputs& in) { in.xdgConfigHome = ""; }),
                SettingsFolderKind::UserConfig, m.home / ".config/vortimundelbrasque"},
       }) {
    SCOPED_TRACE(c.what);
    const SettingsFolder chosen = ResolveSettingsFolder(c.inputs());
    EXPECT_EQ(chosen.kind, c.kind);
    EXPECT_EQ(chosen.path, c.path);
    EXPECT_EQ(chosen.problem, "");
  }
  EXPECT_FALSE(fs::exists(given)) << "a given folder is used as it is";
}

TEST(SettingsFolder, TheInstalledDataFolderLiesBesideBin) {
  // The last part of the path is replaced, not added to: /opt/x/bin goes up to /opt/x and then
  // down into share.
  EXPECT_EQ(InstalledDataFolder("/opt/x/bin"), fs::path("/opt/x/share/vortimundelbrasque"));
}

TEST(SettingsFolder, AFirstStartCopiesTheInstalledDataIntoANewUserFolder) {
  Machine m;
  // The home folder is empty at this point, so .config and the folder inside it both have to be
  // made.
  const SettingsFolder chosen = ResolveSettingsFolder(m.Inputs(m.bin));
  ASSERT_EQ(chosen.kind, SettingsFolderKind::UserConfig);
  EXPECT_EQ(ReadAllBytes(chosen.path / "pangolin.dat"), kInstalledPalette);
  EXPECT_EQ(ReadAllBytes(chosen.path / "calibrate.dat"), kInstalledPattern);
}

// The first start for the user opens the installed example files; later ones the working
// directory, as does an install without examples.
TEST(SettingsFolder, OnlyAFirstStartOpensTheExampleFiles) {
  Machine m;
  const SettingsFolder first = ResolveSettingsFolder(m.Inputs(m.bin));
  EXPECT_TRUE(first.madeNow);
  EXPECT_EQ(FirstStartFolder(first, m.bin), std::nullopt) << "no examples installed";
  // Added only after `first` was resolved, so the next check shows that the examples are looked
  // for when FirstStartFolder is called, not when the settings folder is chosen.
  fs::create_directories(m.data / "examples");
  EXPECT_EQ(FirstStartFolder(first, m.bin), m.data / "examples");
  // Same inputs as before, but the user folder now exists, which is what ends the first start.
  const SettingsFolder later = ResolveSettingsFolder(m.Inputs(m.bin));
  EXPECT_FALSE(later.madeNow);
  EXPECT_EQ(FirstStartFolder(later, m.bin), std::nullopt);
  // The examples exist by now, so it is the portable choice itself that gives no start folder.
  const SettingsFolder portable = ResolveSettingsFolder(m.Inputs(m.portable));
  EXPECT_EQ(FirstStartFolder(portable, m.bin), std::nullopt);
}

TEST(SettingsFolder, TheUsersOwnFilesAreKeptAndOnlyMissingOnesCopied) {
  Machine m;
  const fs::path folder = m.home / ".config/vortimundelbrasque";
  fs::create_directories(folder);
  // Differs from the installed palette, so an overwrite could not go unnoticed.
  const Bytes edited = {'e', 'd', 'i', 't', 'e', 'd'};
  WriteAllBytes(folder / "pangolin.dat", edited);
  WriteAllBytes(folder / "dac.dat", {1, 2, 3});
  const SettingsFolder chosen = ResolveSettingsFolder(m.Inputs(m.bin));
  EXPECT_EQ(chosen.path, folder);
  EXPECT_EQ(ReadAllBytes(folder / "pangolin.dat"), edited);
  EXPECT_EQ(ReadAllBytes(folder / "dac.dat"), (Bytes{1, 2, 3}));
  // The decision is made file by file: a folder that already exists still gets the one file it
  // lacks.
  EXPECT_EQ(ReadAllBytes(folder / "calibrate.dat"), kInstalledPattern);
}

TEST(SettingsFolder, AFolderThatCannotBeMadeFallsBackToCopiesOfTheInstalledDataWithAReason) {
  Machine m;
  WriteAllBytes(m.root / "not-a-folder", {});
  struct Case {
    const char* what;
    std::optional<std::string> xdg, home;
    std::string mentions;
  };
  // In the first case XDG_CONFIG_HOME names a plain file, so no folder can be made below it. A
  // usable home is given too, yet ~/.config is not tried in its place. In the second case neither
  // variable is set, and the reason has to name HOME.
  for (const Case& c : {
           Case{"a file where the folder should be", (m.root / "not-a-folder").string(),
                m.home.string(), (m.root / "not-a-folder/vortimundelbrasque").string()},
           Case{"no home at all", std::nullopt, std::nullopt, "HOME"},
       }) {
    SCOPED_TRACE(c.what);
    SettingsFolderInputs in = m.Inputs(m.bin);
    in.xdgConfigHome = c.xdg;
    in.home = c.home;
    const SettingsFolder chosen = ResolveSettingsFolder(in);
    EXPECT_EQ(chosen.kind, SettingsFolderKind::BuiltIn);
    // A private folder of copies under the temporary folder: the program writes its files
    // there, never into the install.
    EXPECT_EQ(chosen.path.parent_path(), m.tmp);
    // Only the beginning of the name is fixed; what follows the dash is left open.
    EXPECT_EQ(chosen.path.filename().string().rfind("vortimundelbrasque-", 0), 0u) << chosen.path;
    // Compares all nine permission bits, so the owner has full access and group and others have
    // none.
    EXPECT_EQ(fs::status(chosen.path).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(ReadAllBytes(chosen.path / "pangolin.dat"), kInstalledPalette);
    EXPECT_EQ(ReadAllBytes(chosen.path / "calibrate.dat"), kInstalledPattern);
    EXPECT_NE(chosen.problem.find(c.mentions), std::string::npos) << chosen.problem;
    EXPECT_NE(chosen.problem.find("built-in settings"), std::string::npos) << chosen.problem;
    EXPECT_NE(chosen.problem.find("not kept"), std::string::npos) << chosen.problem;
    EXPECT_EQ(Machine::Names(m.data), (std::vector<std::string>{"calibrate.dat", "pangolin.dat"}));
  }
}

TEST(SettingsFolder, WithoutATemporaryFolderTheInstalledDataIsReadWhereItLiesAndTakesNoChange) {
  Machine m;
  SettingsFolderInputs in = m.Inputs(m.bin);
  // Inputs leaves XDG_CONFIG_HOME unset, so without a home no user folder can be named, and the
  // next line takes away the temporary copies as well. Only the installed data is left.
  in.home = std::nullopt;
  in.temporaryRoot = m.root / "no-such-folder";
  const SettingsFolder chosen = ResolveSettingsFolder(in);
  EXPECT_EQ(chosen.kind, SettingsFolderKind::ReadOnly);
  EXPECT_EQ(chosen.path, m.data);
  EXPECT_NE(chosen.problem.find("built-in settings"), std::string::npos) << chosen.problem;
  EXPECT_NE(chosen.problem.find("cannot be changed"), std::string::npos) << chosen.problem;
  const Status writable = SettingsWritable(chosen);
  // An assertion that stops the test, because the message read below exists only on a failure.
  ASSERT_FALSE(writable);
  // The message has to say what is wrong, which folder it concerns and both ways out: setting HOME
  // or passing --settings.
  for (const std::string& part : {std::string("cannot be changed"), m.data.string(),
                                  std::string("HOME"), std::string("--settings")})
    EXPECT_NE(writable.message().find(part), std::string::npos) << writable.message();
  EXPECT_EQ(SettingsFolderLine(chosen),
            "Settings folder: " + m.data.string() + " (built-in, read only)");
  // Neither resolving nor asking whether changes are allowed may leave anything in the install.
  EXPECT_EQ(Machine::Names(m.data), (std::vector<std::string>{"calibrate.dat", "pangolin.dat"}));

  // Every other folder takes changes.
  in.temporaryRoot = m.tmp;
  EXPECT_TRUE(SettingsWritable(ResolveSettingsFolder(in)));
  EXPECT_TRUE(SettingsWritable(ResolveSettingsFolder(m.Inputs(m.bin))));
  EXPECT_TRUE(SettingsWritable(ResolveSettingsFolder(m.Inputs(m.portable))));
}

TEST(SettingsFolder, EveryFolderThatLacksTheDataFilesGetsCopiesOfTheInstalledOnes) {
  Machine m;
  const Bytes own = {'o', 'w', 'n'};
  const fs::path given = m.root / "given";
  struct Case {
    const char* what;
    std::function<void(SettingsFolderInputs&)> setUp;
    fs::path folder;
    Bytes palette;
  };
  for (const Case& c : {
           Case{"a new, empty folder given",
                [&](SettingsFolderInputs& in) {
                  // The folder has to exist first: a given folder that is missing is not created,
                  // as the test of the rules shows.
                  fs::create_directory(given);
                  in.given = given;
                },
                given, kInstalledPalette},
           Case{"a given folder with a palette of its own",
                [&](SettingsFolderInputs& in) {
                  fs::create_directory(given);
                  // Only calibrate.dat is missing here, so one file is kept and the other copied
                  // in the same call.
                  WriteAllBytes(given / "pangolin.dat", own);
                  in.given = given;
                },
                given, own},
           Case{"a portable copy without calibrate.dat",
                [&](SettingsFolderInputs& in) { in.executableFolder = m.portable; },
                m.portable,
                {}},
       }) {
    SCOPED_TRACE(c.what);
    // Two cases use the same folder. Without this, calibrate.dat from the first would still lie
    // there in the second and hide a copy that was never made.
    fs::remove_all(given);
    // Starts from the installed layout, so the case that changes only `executableFolder` still has
    // the install's data folder to copy from.
    SettingsFolderInputs in = m.Inputs(m.bin);
    c.setUp(in);
    const SettingsFolder chosen = ResolveSettingsFolder(in);
    EXPECT_EQ(chosen.path, c.folder);
    EXPECT_EQ(chosen.problem, "");
    // For the portable copy the expected palette is empty: a file counts as present even with no
    // bytes in it, and is not replaced.
    EXPECT_EQ(ReadAllBytes(c.folder / "pangolin.dat"), c.palette);
    EXPECT_EQ(ReadAllBytes(c.folder / "calibrate.dat"), kInstalledPattern);
  }
}

TEST(SettingsFolder, TheDataFilesAreTheInstallsOrThoseBesideABuildsExecutable) {
  Machine m;
  EXPECT_EQ(DataFilesFolder(m.bin), m.data);
  // An unpacked copy, or a build tree, carries them beside the executable.
  EXPECT_EQ(DataFilesFolder(m.portable), m.portable);
  // Neither place has data files here. The answer is still the path beside the folder,
  // root/share/vortimundelbrasque, though nothing exists there.
  EXPECT_EQ(DataFilesFolder(m.home), InstalledDataFolder(m.home));
}

TEST(SettingsFolder, AConfigFolderTheUserMayNotWriteInGivesTheSystemsReason) {
  Machine m;
  const fs::path locked = m.root / "locked";
  fs::create_directories(locked);
  // Read and search but no write for everyone, so the folder can be entered but nothing can be
  // made in it. Such bits do not hold back root, hence the normal user below.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  // Another user needs the search bit on the root to reach anything under it.
  fs::permissions(m.root.path(), fs::perms::others_exec, fs::perm_options::add);
  // The fallback copies are made in this folder, so the normal user has to be able to write there.
  GiveToNormalUser(m.tmp);
  const std::string chosen = AsNormalUser([&] {
    SettingsFolderInputs in = m.Inputs(m.bin);
    in.xdgConfigHome = locked.string();
    const SettingsFolder folder = ResolveSettingsFolder(in);
    // AsNormalUser hands back one string, so kind, parent folder and problem are joined with bars.
    return std::string(folder.kind == SettingsFolderKind::BuiltIn ? "built-in" : "other") + "|" +
           folder.path.parent_path().string() + "|" + folder.problem;
  });
  // The inner `find` gives the first bar and the outer one, starting just after it, the second.
  // Cutting there leaves kind and parent folder, without the problem text.
  EXPECT_EQ(chosen.substr(0, chosen.find('|', chosen.find('|') + 1)), "built-in|" + m.tmp.string());
  for (const std::string& part :
       {"Cannot create the settings folder " + (locked / "vortimundelbrasque").string(),
        std::string("Permission denied"), std::string("built-in settings")})
    EXPECT_NE(chosen.find(part), std::string::npos) << chosen;
  EXPECT_FALSE(fs::exists(locked / "vortimundelbrasque"));
}

TEST(SettingsFolder, ACopyThatTheUserMayNotWriteIsNotPortable) {
  Machine m;
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec;
  // The palette is still there and readable, so the missing write permission alone rules out the
  // portable choice.
  fs::permissions(m.portable, readOnly);
  // The search moves on to ~/.config, which the normal user must be able to create.
  GiveToNormalUser(m.home);
  fs::permissions(m.root.path(), fs::perms::others_exec, fs::perm_options::add);
  const std::string chosen = AsNormalUser([&] {
    const SettingsFolder folder = ResolveSettingsFolder(m.Inputs(m.portable));
    return folder.path.string();
  });
  // Gives back the write bit, without which an ordinary owner could not delete the palette when
  // the temporary folder is cleared away.
  fs::permissions(m.portable, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(chosen, (m.home / ".config/vortimundelbrasque").string());
}

}  // namespace
}  // namespace vmb::test
