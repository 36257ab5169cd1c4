#pragma once

#include <string>
#include <vector>

#include "app/AppState.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/Text.h"
#include "ilda/Canvas.h"
#include "show/PlaybackView.h"

namespace vmb {

// Thumbnail background of a file whose format the program cannot show (red 255, green 128,
// blue 128).
inline constexpr Rgb kUnknownFormatColour = 8421631;

// The directory dialog's hidden file list: the ILDA files of one directory.
struct FileList {
  std::string directory;
  std::vector<std::string> names;  // sorted by name
};

// Whether a file name matches the pattern "*.ild", in any case (so "A.ILD" too).
bool MatchesIldaPattern(const std::string& name);

// Lists the regular files of `directory` whose names match "*.ild", sorted by name without
// regard to case. Only names are looked at; hidden files (a leading '.') are left out, and a
// directory that cannot be read lists nothing. Every matching name is kept.
FileList ListIldaFiles(const std::string& directory);
// The process's current directory; "/" when it cannot be told (removed meanwhile, say).
std::string CurrentDirectory();

// The names of the subdirectories of `directory`, sorted by name without regard to case;
// hidden ones (a leading '.') are left out.
std::vector<std::string> SubdirectoryNames(const std::string& directory);

// A listed file's full path: one '/' between the directory and the name.
std::string BrowserPath(const std::string& directory, const std::string& name);

// The scroll bar's Max for the last file index: index / 6, halves to the even neighbour, for
// the least grid. A grid of more rows stops as many rows sooner, so that its last page ends
// where the least grid's does; more columns divide the index by their number.
int BrowserScrollMax(int lastFileIndex, const BrowserGrid& grid);

// The size of one thumbnail cell (the box and its two labels) and the gaps between cells.
struct CellPitch {
  int width = 0;
  int height = 0;
  int columnGap = 0;
  int rowGap = 0;
};

// The grid of thumbnails that fits a room of `width` x `height` pixels: as many columns and
// rows as fit, never fewer than six columns of two rows.
BrowserGrid BrowserGridThatFits(int width, int height, const CellPitch& cell);

// The panel now shows `grid`: the file at the top left of the page stays on view (its row
// becomes the top row), the scroll range follows. Gives the new top row.
int SetBrowserGrid(BrowserState& browser, const BrowserGrid& grid);

// Fills BrowserFiles, LastFileIndex, Directory and ScrollMax from the file list.
void ListDirectory(BrowserState& browser, const FileList& files);

// The listed directory read again: the list becomes `files`, and the page whose top row is the
// scroll position stays where the new list still reaches it, else the last row. Gives the row.
int RelistDirectory(BrowserState& browser, const FileList& files);

// The thumbnail slots as ShowBrowserPage sees them.
class BrowserView {
 public:
  virtual ~BrowserView() = default;
  virtual Canvas& Thumbnail(int slot) = 0;                                // PicIcon(slot)
  virtual void SetNumberText(int slot, const std::string& text) = 0;      // LblNumber(slot)
  virtual void SetPropertiesText(int slot, const std::string& text) = 0;  // LblProperties(slot)
  virtual Rgb WindowTextColour() const = 0;
  virtual Rgb ButtonFaceColour() const = 0;
};

// Draws the page whose top row is `row`: each slot of the grid shows file row * columns + slot
// (its name, thumbnail, frame count and format) or is left empty. Reads only each file's first
// header and first section.
void ShowBrowserPage(AppState& state, int row, BrowserView& view);

// The browser's context menu item that converts a file into the indexed formats.
inline constexpr const char* kConvertCaption = VMB_TEXT("Convert to indexed colours...");

// A click on thumbnail `slot`: stops a running preview, selects the slot's file for "Play" and
// shows its first frame; a running file preview goes on with the new file. A file refused by
// its first header is reported, and when a conversion makes it playable the message says that a
// right-click converts it.
void ClickThumbnail(AppState& state, int slot, PlaybackView& preview, Messages& messages);

// The mount points of the mount table (in the format of /proc/self/mounts) that can hold a
// user's files: "/" always, without the kernel's pseudo file systems, sorted, no repeats.
std::vector<std::string> MountedFileSystems(const std::string& mountTable = "/proc/self/mounts");
// The mount point among `drives` that holds `directory` (the longest that contains it).
std::string DriveOf(const std::string& directory, const std::vector<std::string>& drives);
// Fails, when the directory cannot be read, with "Error " followed by the error number, a
// blank and the system's description of the error.
Status CheckDirectoryReadable(const std::string& directory);

// The index in BrowserFiles of the file that a double-click on browser thumbnail `slot` adds,
// with the browser scrolled to row `scrollPosition`; -1 when nothing is to be added.
int BrowserFileToAdd(const BrowserState& browser, int slot, int scrollPosition);

}  // namespace vmb
