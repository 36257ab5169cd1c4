/*
 * Decides which folder holds the program's settings and fills it with the installed data files it
 * lacks. ChooseSettingsFolder gathers the environment, and ResolveSettingsFolder then tries a
 * given folder, a portable copy and the user's configuration folder in turn. When that last one
 * cannot be had, a temporary folder takes its place, and failing that the installed data are used
 * read-only. The SettingsFolder that comes out carries its kind and any problem text, which the
 * later questions about writing, first start and the About line are answered from.
 */
#include "app/SettingsFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <system_error>
#include <vector>

#include "base/RegularFile.h"
#include "base/ReplacingWriter.h"
#include "base/TemporaryFiles.h"
#include "base/Text.h"
#include "ilda/Palette.h"
#include "output/Calibration.h"

namespace vmb {
namespace {

namespace fs = std::filesystem;

// Both conditions are needed: the palette file marks a folder that carries its own data, and write
// access rules out an install the user cannot change.
bool IsPortable(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / kPaletteFileName, error) &&
         ::access(folder.c_str(), W_OK) == 0;
}

// The base of the user's configuration folders: $XDG_CONFIG_HOME when it is an absolute path
// (a relative one is ignored), else ~/.config; nothing when neither can be found.
std::optional<fs::path> ConfigHome(const SettingsFolderInputs& inputs) {
  // An empty value is not absolute either, so it falls through to HOME just as an unset one does.
  if (inputs.xdgConfigHome && fs::path(*inputs.xdgConfigHome).is_absolute())
    return fs::path(*inputs.xdgConfigHome);
  if (inputs.home && !inputs.home->empty()) return fs::path(*inputs.home) / ".config";
  return std::nullopt;
}

// Copies `name` from the installed data folder into `folder` when `folder` lacks it; a file
// the install lacks is left to the program's own handling of a missing file.
std::string CopyMissing(const fs::path& installed, const fs::path& folder, const char* name) {
  // An empty string means nothing went wrong, whether the file was copied, already there or not
  // installed.
  std::error_code error;
  if (fs::exists(folder / name, error) || !fs::is_regular_file(installed / name, error)) return {};
  const Result<std::vector<std::uint8_t>> bytes =
      ReadSmallFile((installed / name).string(), std::numeric_limits<std::size_t>::max());
  if (!bytes) return bytes.message();
  if (const Status written = ReplaceFileContents(folder / name, *bytes); !written)
    return written.message();
  return {};
}

// Gives `chosen` copies of the installed data files it lacks; the first copy that failed is
// its problem. The install's own folder is never written.
SettingsFolder WithInstalledData(SettingsFolder chosen, const fs::path& installed) {
  std::error_code error;
  // A given folder that does not exist is returned as it is, not created. The equivalence test
  // compares the folders themselves, so another spelling or a link to the install is recognised
  // too.
  if (!fs::is_directory(chosen.path, error) || fs::equivalent(chosen.path, installed, error))
    return chosen;
  for (const char* name : {kPaletteFileName, kCalibrationFileName}) {
    const std::string problem = CopyMissing(installed, chosen.path, name);
    // The second file is still tried after the first one failed. A problem already set, such as
    // the reason BuiltIn gives, is not overwritten by a failed copy.
    if (!problem.empty() && chosen.problem.empty()) chosen.problem = problem;
  }
  return chosen;
}

// The folders of copies this process made, removed when it ends: at its exit, or by the signal
// handling when a signal ends it.
class ScratchFolders {
 public:
  // The body runs before the members are destroyed, so the registrations still stand while the
  // folders are being removed.
  ~ScratchFolders() {
    std::error_code error;
    for (const fs::path& folder : folders_) fs::remove_all(folder, error);
  }
  void Add(const fs::path& folder) {
    folders_.push_back(folder);
    registrations_.emplace_back(folder, TemporaryFileRegistration::Kind::Folder);
  }

 private:
  std::vector<fs::path> folders_;
  std::vector<TemporaryFileRegistration> registrations_;
};

ScratchFolders& Scratch() {
  // Made at the first use and destroyed at a normal exit, which is when its destructor removes the
  // folders.
  static ScratchFolders folders;
  return folders;
}

// A new folder only this user may enter, under `root` or the system's temporary folder.
std::optional<fs::path> MakeScratchFolder(const fs::path& root) {
  std::error_code error;
  // `error` can be set only by the lookup of the system's folder; a given root leaves it clear.
  const fs::path base = root.empty() ? fs::temp_directory_path(error) : root;
  if (error) return std::nullopt;
  std::string name = (base / (std::string(kProgramFolderName) + "-XXXXXX")).string();
  // Made and registered as one step, so that no signal comes between.
  const CleanupSignalsHeld held;
  // mkdtemp replaces the X's in `name` itself, so from here on it holds the real path; the folder
  // is made with access for its owner only.
  if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
  Scratch().Add(name);
  return fs::path(name);
}

// Tries for a temporary folder that can take changes until the program ends. Without one the
// result points at the installed data themselves, and its ReadOnly kind is what keeps
// ResolveSettingsFolder from copying into them.
SettingsFolder BuiltIn(const SettingsFolderInputs& inputs, const std::string& reason) {
  const std::optional<fs::path> scratch = MakeScratchFolder(inputs.temporaryRoot);
  if (!scratch)
    return {inputs.installedData, SettingsFolderKind::ReadOnly,
            reason + " Nor can a temporary folder be made. The program goes on with its " +
                "built-in settings, read from " + inputs.installedData.string() +
                "; they cannot be changed."};
  return {*scratch, SettingsFolderKind::BuiltIn,
          reason + " The program goes on with its built-in settings from " +
              inputs.installedData.string() + "; changes to them are not kept."};
}

SettingsFolder UserFolder(const SettingsFolderInputs& inputs) {
  const std::optional<fs::path> base = ConfigHome(inputs);
  if (!base)
    return BuiltIn(inputs,
                   VMB_TEXT("Cannot find the settings folder: neither XDG_CONFIG_HOME nor HOME is "
                            "set."));
  const fs::path folder = *base / kProgramFolderName;
  std::error_code error;
  // True only when this call made the folder, false without an error when it was already there; it
  // ends up as madeNow, which FirstStartFolder relies on.
  const bool made = fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder))
    return BuiltIn(inputs, "Cannot create the settings folder " + folder.string() + ": " +
                               (error ? error.message() : "it is not a folder") + ".");
  return {folder, SettingsFolderKind::UserConfig, {}, made};
}

// The order is the precedence: a given folder wins over a portable copy, and that over the user's
// folder. The given one is taken without looking at the disk.
SettingsFolder ChosenFolder(const SettingsFolderInputs& inputs) {
  if (inputs.given) return {*inputs.given, SettingsFolderKind::Given, {}};
  if (IsPortable(inputs.executableFolder))
    return {inputs.executableFolder, SettingsFolderKind::Portable, {}};
  return UserFolder(inputs);
}

}  // namespace

SettingsFolder ResolveSettingsFolder(const SettingsFolderInputs& inputs) {
  SettingsFolder chosen = ChosenFolder(inputs);
  if (chosen.kind == SettingsFolderKind::ReadOnly || !inputs.copyDataFiles) return chosen;
  return WithInstalledData(std::move(chosen), inputs.installedData);
}

// Judged by the kind alone, without testing the disk. A BuiltIn folder counts as writable, though
// its changes go when the program ends.
Status SettingsWritable(const SettingsFolder& folder) {
  if (folder.kind != SettingsFolderKind::ReadOnly) return {};
  return Failure{
      "The settings cannot be changed: there is no settings folder to keep them in, "
      "and the installed data in " +
      folder.path.string() +
      " are only read. Set HOME or XDG_CONFIG_HOME, or give a folder with --settings."};
}

fs::path InstalledDataFolder(const fs::path& executableFolder, const fs::path& fromBin) {
  // Works on the text of the path only: "/opt/x/bin" with "../share/x" becomes "/opt/x/share/x",
  // and links are not resolved.
  return (executableFolder / fromBin).lexically_normal();
}

fs::path ExamplesFolder(const fs::path& executableFolder) {
  return InstalledDataFolder(executableFolder) / "examples";
}

// Offers the examples only in the run that created the settings folder, so later starts get
// nothing.
std::optional<fs::path> FirstStartFolder(const SettingsFolder& settings,
                                         const fs::path& executableFolder) {
  std::error_code error;
  const fs::path examples = ExamplesFolder(executableFolder);
  if (!settings.madeNow || !fs::is_directory(examples, error)) return std::nullopt;
  return examples;
}

fs::path DataFilesFolder(const fs::path& executableFolder) {
  const fs::path installed = InstalledDataFolder(executableFolder);
  std::error_code error;
  // The program's own folder is used only when the palette lies there and not in the installed
  // place. When neither has it, the installed place is still the answer, and CopyMissing then
  // finds nothing to copy.
  if (!fs::is_regular_file(installed / kPaletteFileName, error) &&
      fs::is_regular_file(executableFolder / kPaletteFileName, error))
    return executableFolder;
  return installed;
}

SettingsFolder ChooseSettingsFolder(const std::optional<fs::path>& given,
                                    const fs::path& executableFolder, bool copyDataFiles) {
  const auto environment = [](const char* name) -> std::optional<std::string> {
    // An unset variable gives nothing, while one set to an empty string stays a value; ConfigHome
    // handles both.
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
  };
  // The values are matched to the fields by position, and the two environment strings have the
  // same type, so swapping them would still compile. The empty root selects the system's temporary
  // folder.
  return ResolveSettingsFolder({given,
                                executableFolder,
                                DataFilesFolder(executableFolder),
                                environment("XDG_CONFIG_HOME"),
                                environment("HOME"),
                                {},
                                copyDataFiles});
}

std::string SettingsFolderLine(const SettingsFolder& folder) {
  // Indexed by the folder's kind, so the texts must stay in the order of SettingsFolderKind and a
  // new kind needs its own entry.
  static constexpr const char* kHow[] = {"given with --settings", "portable copy",
                                         "the user's settings", "built-in, not kept",
                                         "built-in, read only"};
  return VMB_TEXT("Settings folder:") + (" " + folder.path.string()) + " (" +
         kHow[int(folder.kind)] + ")";
}

}  // namespace vmb
