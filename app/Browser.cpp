/*
 * Lists the ILDA files of a directory, pages them through a grid of thumbnails and turns a click
 * on a slot into a selected file with its first frame shown. ListIldaFiles makes a FileList,
 * ListDirectory stores it in BrowserState, and from then on a slot stands for file row * columns +
 * slot. Drawing, clicking and adding each work that index out again, so the row drawn has to be
 * the row kept in ScrollValue. SlotHasFile carries the outcome of drawing over to a later
 * double-click. The remaining functions find subdirectories, mount points and read errors for
 * choosing where to browse.
 */
#include "app/Browser.h"

#include <dirent.h>
#include <mntent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "base/CellFit.h"
#include "base/Text.h"
#include "ilda/FirstFrame.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaConvert.h"
#include "ilda/IldaFile.h"

namespace vmb {
namespace {

// Changes only A to Z, whatever the locale, so the bytes of accented UTF-8 letters pass through as
// they are.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Alphabetical without regard to case; names differing only in case keep a fixed order.
bool NameBefore(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char x = LowerAscii(a[i]), y = LowerAscii(b[i]);
    if (x != y) return x < y;
  }
  // One name is the beginning of the other here, so the shorter goes first: "show" before "Show2".
  if (a.size() != b.size()) return a.size() < b.size();
  // Only case can still differ; comparing the bytes puts capitals first, "A.ild" before "a.ild".
  return a < b;
}

// The slot's label when the first header fails the check: the file is refused everywhere, so
// the label says why instead of repeating the count of another file.
constexpr const char* kBadHeaderText = VMB_TEXT("Bad header");

}  // namespace

// Compares just the last four characters, so ".ild" alone matches too; ListIldaFiles drops that
// one for its leading dot.
bool MatchesIldaPattern(const std::string& name) {
  constexpr std::string_view extension = ".ild";
  // A shorter name would make the unsigned subtraction below wrap round.
  if (name.size() < extension.size()) return false;
  const std::size_t start = name.size() - extension.size();
  for (std::size_t i = 0; i < extension.size(); ++i)
    if (LowerAscii(name[start + i]) != extension[i]) return false;
  return true;
}

namespace {

// Calls `visit` for each entry of the directory; a directory that cannot be read, or that
// fails while it is read (removed meanwhile, say), simply ends the listing.
void ForEachEntry(const std::string& directory,
                  const std::function<void(const std::filesystem::directory_entry&)>& visit) {
  std::error_code error;
  // Opening and advancing both report through `error` instead of throwing, and the condition tests
  // it before `it` is dereferenced.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error))
    visit(*it);
}

}  // namespace

FileList ListIldaFiles(const std::string& directory) {
  FileList list;
  list.directory = directory;
  // Read with readdir: the entry's type comes with the listing, and only links (or a file
  // system that does not tell types) are looked up.
  DIR* folder = ::opendir(directory.c_str());
  if (folder != nullptr) {
    // The descriptor belongs to `folder` and is closed with it by closedir, so it must not be
    // closed separately.
    const int fd = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
      const char* name = entry->d_name;
      if (name[0] == '\0' || name[0] == '.') continue;
      std::string text(name);
      if (!MatchesIldaPattern(text)) continue;
      bool regular = entry->d_type == DT_REG;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat info {};
        // The name is looked up relative to the open directory, and flag 0 follows links: a link
        // to a regular file is listed, a dangling one is not.
        regular = ::fstatat(fd, name, &info, 0) == 0 && S_ISREG(info.st_mode);
      }
      if (regular) list.names.push_back(std::move(text));
    }
    ::closedir(folder);
  }
  std::sort(list.names.begin(), list.names.end(), NameBefore);
  return list;
}

std::string CurrentDirectory() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::string("/") : current.string();
}

std::vector<std::string> SubdirectoryNames(const std::string& directory) {
  std::vector<std::string> names;
  ForEachEntry(directory, [&](const std::filesystem::directory_entry& entry) {
    std::string name = entry.path().filename().string();
    std::error_code typeError;
    // is_directory follows links, so a link to a directory is listed as well; an entry whose type
    // cannot be read counts as no directory.
    if (!name.empty() && name[0] != '.' && entry.is_directory(typeError))
      names.push_back(std::move(name));
  });
  std::sort(names.begin(), names.end(), NameBefore);
  return names;
}

std::string BrowserPath(const std::string& directory, const std::string& name) {
  // The root stays "/a.ild" rather than "//a.ild", and an empty directory leaves the name
  // relative.
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

int BrowserScrollMax(int lastFileIndex, const BrowserGrid& grid) {
  // With 6 columns, last index 15 gives 2.5 and so 2, while 21 gives 3.5 and so 4, in the default
  // rounding mode. A grid of four rows then takes 2 off that 4. The index -1 of an empty list
  // rounds to zero.
  const int max = int(std::nearbyint(double(lastFileIndex) / grid.columns));
  return std::max(max - (grid.rows - kBrowserRows), 0);
}

// The upper limits passed here are the ones SlotHasFile is sized by, 48 * 24 = 1152 slots; a
// larger grid would index past its end.
BrowserGrid BrowserGridThatFits(int width, int height, const CellPitch& cell) {
  return {CellsThatFit(width, cell.width, cell.columnGap, kBrowserColumns, kMostBrowserColumns),
          CellsThatFit(height, cell.height, cell.rowGap, kBrowserRows, kMostBrowserRows)};
}

int SetBrowserGrid(BrowserState& browser, const BrowserGrid& grid) {
  // Worked out before Grid is replaced, as it needs the old column count. Row 4 of 6 columns
  // starts at file 24, which 8 columns hold in row 24 / 8 = 3.
  const long long first = (long long)browser.ScrollValue * browser.Grid.columns;
  browser.Grid = grid;
  browser.ScrollMax = BrowserScrollMax(browser.LastFileIndex, grid);
  browser.ScrollValue = std::clamp(int(first / grid.columns), 0, browser.ScrollMax);
  return browser.ScrollValue;
}

// Leaves ScrollValue alone, so it may lie beyond the new ScrollMax until the caller sets it, as
// RelistDirectory does. An empty list gives LastFileIndex -1, which makes each slot fail the range
// checks.
void ListDirectory(BrowserState& browser, const FileList& files) {
  const std::size_t count = files.names.size();
  browser.LastFileIndex = int(count) - 1;
  browser.BrowserFiles.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    browser.BrowserFiles[i] = BrowserPath(files.directory, files.names[i]);
  browser.Directory = files.directory;
  browser.ScrollMax = BrowserScrollMax(browser.LastFileIndex, browser.Grid);
}

int RelistDirectory(BrowserState& browser, const FileList& files) {
  ListDirectory(browser, files);
  browser.ScrollValue = std::clamp(browser.ScrollValue, 0, browser.ScrollMax);
  return browser.ScrollValue;
}

void ShowBrowserPage(AppState& state, int row, BrowserView& view) {
  BrowserState& browser = state.Browser;
  for (int k = 0; k < browser.Grid.Slots(); ++k) {
    Canvas& icon = view.Thumbnail(k);
    icon.Clear(view.WindowTextColour());
    view.SetNumberText(k, "");
    // Computed as long long so that a large row cannot overflow before the range check.
    const long long i = (long long)row * browser.Grid.columns + k;
    if (i < 0 || i > browser.LastFileIndex) {
      icon.Clear(view.ButtonFaceColour());
      view.SetPropertiesText(k, "");
      continue;
    }
    const std::string& path = browser.BrowserFiles[std::size_t(i)];
    view.SetNumberText(k, FileNamePart(path));
    std::int32_t peeked = -1;  // stays -1 when the first header fails the check
    PeekFrameCount(path, peeked);
    // A refused header leaves the count of the last accepted file in place; the label below reads
    // this shared count only after it was set here.
    if (peeked >= 0) state.FrameCount = peeked;
    const DrawnSection drawn = DrawThumbnail(path, icon, state.Colors);
    // Tested before the header check, so a file that fails both is labelled with its format code.
    if (drawn.formatCode >= 2) {
      view.SetPropertiesText(k, VMB_TEXT("Uknown format:") + SignedText(drawn.formatCode));
      icon.Clear(kUnknownFormatColour);
      browser.SlotHasFile[k] = false;
    } else if (peeked < 0) {
      view.SetPropertiesText(k, kBadHeaderText);
      icon.Clear(kUnknownFormatColour);
      browser.SlotHasFile[k] = false;
    } else {
      // Code 1 is labelled 2D; whatever else is left below 2 is labelled 3D.
      view.SetPropertiesText(
          k, VMB_TEXT("Frames:") + (" " + SignedText(state.FrameCount)) +
                 (drawn.formatCode == 1 ? " " VMB_TEXT("Format 2D") : "  " VMB_TEXT("Format 3D")));
      browser.SlotHasFile[k] = true;
    }
  }
}

void ClickThumbnail(AppState& state, int slot, PlaybackView& preview, Messages& messages) {
  BrowserState& browser = state.Browser;
  PreviewState& playback = state.Preview;
  // Set before the slot is checked, so a click on an empty slot stops a running preview too.
  playback.StopRequested = true;
  const long long i = (long long)browser.ScrollValue * browser.Grid.columns + slot;
  if (i < 0 || i > browser.LastFileIndex) {
    browser.SlotHasFile[std::size_t(slot)] = false;
    return;
  }
  preview.ClearPreview();
  const std::string& path = browser.BrowserFiles[std::size_t(i)];
  if (const Status shown = ShowFirstFrame(path, preview, state.Colors, state.FrameCount); !shown) {
    // A copy, so that the hint about converting can be added to its text before it is told.
    Failure failure = shown.failure();
    if (NeedsConversion(path))
      failure.text +=
          std::string("\nA right-click on its thumbnail converts it: \"") + kConvertCaption + "\".";
    messages.Tell(failure);
  }
  browser.SelectedFile = path;
  preview.SetPlayEnabled(true);
  preview.SetCaption(PreviewCaption(browser.SelectedFile));
  // The stop asked for at the top is withdrawn, because the running preview is to switch files
  // rather than end; "Play" stays disabled meanwhile.
  if (playback.FilePlaying) {
    playback.StopRequested = false;
    preview.SetPlayEnabled(false);
    playback.FileSwitchPending = true;
    // The running file preview goes on with this file, so a preview asked for meanwhile is
    // dropped.
    playback.Queued = PreviewKind::None;
  }
}

namespace {

// The kernel's own file systems, which hold no user files.
bool IsPseudoFileSystem(const std::string& type) {
  static const std::set<std::string> pseudo = {
      "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2",         "configfs",
      "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl",         "hugetlbfs",
      "mqueue",     "nsfs",        "proc",     "pstore",   "ramfs",           "rpc_pipefs",
      "securityfs", "selinuxfs",   "sysfs",    "tracefs",  "fuse.gvfsd-fuse", "fuse.portal"};
  return pseudo.count(type) != 0;
}

// The added slash keeps whole path parts together: "/devel" is not under "/dev". It also means a
// root of "/" matches only itself, which is why DriveOf treats "/" apart.
bool IsUnder(const std::string& path, const std::string& root) {
  return path == root || path.rfind(root + "/", 0) == 0;
}

// Whether a mount point can hold a user's files.
bool KeepsUserFiles(const std::string& point, const std::string& type) {
  // Entries without a place in the directory tree, such as swap space listed as "none", fail the
  // test for the leading slash.
  if (point.empty() || point[0] != '/' || IsPseudoFileSystem(type)) return false;
  if (IsUnder(point, "/proc") || IsUnder(point, "/sys") || IsUnder(point, "/dev")) return false;
  // The runtime state in memory and the images of installed packages.
  return !(type == "tmpfs" && IsUnder(point, "/run")) && !IsUnder(point, "/snap");
}

}  // namespace

std::vector<std::string> MountedFileSystems(const std::string& mountTable) {
  // The set does the sorting and drops repeats; "/" is in it from the start, so the result is
  // never empty even when the table cannot be opened.
  std::set<std::string> points = {"/"};
  // getmntent decodes the table's octal escapes (\040 for a blank) itself.
  if (std::FILE* table = ::setmntent(mountTable.c_str(), "r")) {
    // getmntent reuses its storage on the next call, so the mount point is copied into the set at
    // once.
    while (const mntent* entry = ::getmntent(table))
      if (KeepsUserFiles(entry->mnt_dir, entry->mnt_type)) points.insert(entry->mnt_dir);
    ::endmntent(table);
  }
  return {points.begin(), points.end()};
}

// For "/media/usb/shows" and the drives "/", "/media" and "/media/usb", each contains the
// directory and the longest, "/media/usb", is kept. "/" is the answer when none contains it.
std::string DriveOf(const std::string& directory, const std::vector<std::string>& drives) {
  std::string best = "/";
  for (const std::string& drive : drives) {
    const bool contains =
        drive == "/" ? !directory.empty() && directory[0] == '/' : IsUnder(directory, drive);
    if (contains && drive.size() >= best.size()) best = drive;
  }
  return best;
}

Status CheckDirectoryReadable(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) {
    // Kept at once, as building the message may itself change errno.
    const int error = errno;
    return Failure{"Error " + std::to_string(error) + " " + std::strerror(error)};
  }
  ::closedir(dir);
  return {};
}

int BrowserFileToAdd(const BrowserState& browser, int slot, int scrollPosition) {
  // The range tests come first and guard the SlotHasFile lookup; a slot whose file was refused
  // when drawn adds nothing.
  if (slot < 0 || slot >= browser.Grid.Slots() || !browser.SlotHasFile[std::size_t(slot)])
    return -1;
  const int i = slot + browser.Grid.columns * scrollPosition;
  if (i < 0 || i > browser.LastFileIndex || i >= int(browser.BrowserFiles.size())) return -1;
  return i;
}

}  // namespace vmb
