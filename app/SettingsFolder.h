#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
};

// What the choice looks at. The environment's values are passed in, unset as nothing.
struct SettingsFolderInputs {
  std::optional<std::filesystem::path> given;
  std::filesystem::path executableFolder;
  std::filesystem::path installedData;  // share/vortimundelbrasque under the install prefix
  std::optional<std::string> xdgConfigHome;
  std::optional<std::string> home;
  // Where a folder of copies not kept is made; empty: the system's temporary folder.
  std::filesystem::path temporaryRoot;
};

struct SettingsFolder {
  std::filesystem::path path;
  SettingsFolderKind kind = SettingsFolderKind::Given;
  // What went wrong making the user's folder ready, for the user; empty when nothing did.
  std::string problem;
};

// The folder the program reads and writes its files in: the given one; else the executable's
// folder when it is a portable copy; else the user's configuration folder, created when
// missing and given copies of the installed pangolin.dat and calibrate.dat that it lacks.
// When that folder cannot be made, a new private folder under the temporary folder with copies
// of the installed data, removed when the process ends, so that the program starts on its
// built-in settings and writes nothing into the install; the reason is in `problem`. Only when
// not even that folder can be made is it the installed data folder itself.
SettingsFolder ResolveSettingsFolder(const SettingsFolderInputs& inputs);

// The data folder's path relative to the install's bin/ folder, as the build lays them out.
inline constexpr const char* kDataFolderFromBin = VMB_DATA_FROM_BIN;

// The install's data folder for an executable in `executableFolder`.
std::filesystem::path InstalledDataFolder(
    const std::filesystem::path& executableFolder,
    const std::filesystem::path& fromBin = kDataFolderFromBin);

// ResolveSettingsFolder for an executable in `executableFolder`, with this process's
// environment and the install's data folder beside it.
SettingsFolder ChooseSettingsFolder(const std::optional<std::filesystem::path>& given,
                                    const std::filesystem::path& executableFolder);

// "Settings folder: PATH" with how it was chosen, for the About box and vmb settings.
std::string SettingsFolderLine(const SettingsFolder& folder);

}  // namespace vmb
