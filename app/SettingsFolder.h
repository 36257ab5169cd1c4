#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/Result.h"

namespace vmb {

// The program's folder name under the user's configuration folder and the install's data
// folder.
inline constexpr const char* kProgramFolderName = "vortimundelbrasque";

// How the settings folder was chosen.
enum class SettingsFolderKind {
  Given,       // --settings DIR
  Portable,    // the executable's folder: it holds pangolin.dat and may be written
  UserConfig,  // $XDG_CONFIG_HOME/vortimundelbrasque or ~/.config/vortimundelbrasque
  BuiltIn,     // copies of the install's data, not kept, when the user's folder cannot be made
  ReadOnly,    // the install's data itself, only read, when not even a folder of copies can be
               // made
};

// What the choice looks at. The environment's values are passed in, unset as nothing.
struct SettingsFolderInputs {
  std::optional<std::filesystem::path> given;
  std::filesystem::path executableFolder;
  std::filesystem::path installedData;  // where the data files to copy lie (DataFilesFolder)
  std::optional<std::string> xdgConfigHome;
  std::optional<std::string> home;
  // Where a folder of copies not kept is made; empty: the system's temporary folder.
  std::filesystem::path temporaryRoot;
  // Whether the folder gets copies of the data files it lacks; not for a look that only reads
  // the settings files.
  bool copyDataFiles = true;
};

struct SettingsFolder {
  std::filesystem::path path;
  SettingsFolderKind kind = SettingsFolderKind::Given;
  // What went wrong making the user's folder ready, for the user; empty when nothing did.
  std::string problem;
  // Whether the user's folder was made by this choice: the program's first start for the user.
  bool madeNow = false;
};

// The folder the program reads and writes its files in: the given one; else the executable's
// folder when it is a portable copy; else the user's configuration folder, created when
// missing. Whichever it is, a folder that lacks pangolin.dat or calibrate.dat gets copies of
// the installed ones (a given folder that does not exist is not made). When the user's folder
// cannot be made, a new private folder under the temporary folder with copies of the installed
// data, removed when the process ends, so that the program starts on its built-in settings;
// the reason is in `problem`. Only when not even that folder can be made is it the installed
// data folder itself, read only: SettingsWritable refuses every change there, so that nothing
// is ever written into the install.
SettingsFolder ResolveSettingsFolder(const SettingsFolderInputs& inputs);

// Whether changes to the settings may be written into the folder; the failure says why not.
Status SettingsWritable(const SettingsFolder& folder);

// The data folder's path relative to the install's bin/ folder, as the build lays them out.
inline constexpr const char* kDataFolderFromBin = VMB_DATA_FROM_BIN;

// The install's data folder for an executable in `executableFolder`.
std::filesystem::path InstalledDataFolder(
    const std::filesystem::path& executableFolder,
    const std::filesystem::path& fromBin = kDataFolderFromBin);

// Where the data files that settings folders are given copies of lie for an executable in
// `executableFolder`: the install's data folder, or the executable's own folder when only it
// holds pangolin.dat (a build tree, an unpacked copy).
std::filesystem::path DataFilesFolder(const std::filesystem::path& executableFolder);

// ResolveSettingsFolder for an executable in `executableFolder`, with this process's
// environment and the install's data folder beside it.
SettingsFolder ChooseSettingsFolder(const std::optional<std::filesystem::path>& given,
                                    const std::filesystem::path& executableFolder,
                                    bool copyDataFiles = true);

// The install's folder of example files, for an executable in `executableFolder`.
std::filesystem::path ExamplesFolder(const std::filesystem::path& executableFolder);

// The folder a start with no folder, project or file given opens, when it is not the working
// directory: the example files on the program's first start for the user.
std::optional<std::filesystem::path> FirstStartFolder(
    const SettingsFolder& settings, const std::filesystem::path& executableFolder);

// "Settings folder: PATH" with how it was chosen, for the About box and vmb settings.
std::string SettingsFolderLine(const SettingsFolder& folder);

}  // namespace vmb
