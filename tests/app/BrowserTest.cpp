/*
 * Checks the file browser's logic without a window: real files are written to a temporary
 * directory, listed, put into a BrowserState and shown through a fake view that records what it is
 * told. Most page tests rest on one rule: the file in a slot has the index row * columns + slot,
 * with 6 columns in the default grid. The click tests then follow a chosen slot to the selected
 * file and the preview's state. The rest cover the mount table, directory errors and grids that
 * grow with the window.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/Browser.h"
#include "support/FakePlayback.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using test::IldaBuilder;
using test::TestPoint;
using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

// The two colours differ, so a slot's recorded background tells whether it was painted as a file
// or as an empty slot.
constexpr Rgb kWindowText = 0x000000;
constexpr Rgb kButtonFace = 0xF0F0F0;

// Records the texts and drawings of each slot for the tests to read back. The slot number indexes
// the arrays unchecked, so callers must stay within 0 and kBrowserSlots - 1.
class FakeBrowser : public BrowserView {
 public:
  Canvas& Thumbnail(int slot) override { return icons[std::size_t(slot)]; }
  void SetNumberText(int slot, const std::string& text) override {
    numbers[std::size_t(slot)] = text;
  }
  void SetPropertiesText(int slot, const std::string& text) override {
    properties[std::size_t(slot)] = text;
  }
  Rgb WindowTextColour() const override { return kWindowText; }
  Rgb ButtonFaceColour() const override { return kButtonFace; }

  std::array<test::RecordingCanvas, kBrowserSlots> icons;
  std::array<std::string, kBrowserSlots> numbers, properties;
};

// A directory of `count` small 3D files named f01.ild, f02.ild, ...; file i has i frames.
FileList WriteFiles(const TempDir& dir, int count) {
  // The frame count doubles as a mark of identity: a label with 13 frames can only come from
  // f13.ild. The two-digit numbers make the order by name the same as the order by number.
  for (int i = 1; i <= count; ++i) {
    IldaBuilder file;
    for (int f = 0; f < i; ++f) file.FrameOf(0, 2);
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.ild", i);
    file.End().WriteTo(dir / name);
  }
  return ListIldaFiles(dir.path().string());
}

// The dot counts as a literal character, so "a_ild" fails, and the extension must end the name. A
// bare ".ild" matches here, although ListIldaFiles leaves out names that begin with a dot.
TEST(IldaPattern, MatchesTheExtensionInAnyCase) {
  struct Case {
    const char* name;
    bool matches;
  };
  for (const Case& c : {Case{"a.ild", true}, Case{"B.ILD", true}, Case{"c.Ild", true},
                        Case{".ild", true}, Case{"a.ildx", false}, Case{"a.il", false},
                        Case{"ild", false}, Case{"a_ild", false}, Case{"a.ild.txt", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MatchesIldaPattern(c.name), c.matches);
  }
}

// The temporary directory must be on a file system that tells case apart, because "A.ILD" and
// "a.ild" have to be two files. Names equal but for case still need a settled order, here the
// capitals first.
TEST(ListIldaFiles, ListsMatchingRegularFilesSortedByNameWithoutRegardToCase) {
  TempDir dir;
  for (const char* name :
       {"b.ild", "A.ILD", "c.Ild", "a.ild", "notes.txt", "x.ildx", ".hidden.ild"})
    test::WriteAllBytes(dir / name, {1});
  // A matching name is not enough: the folder and the link that leads to it are left out, while
  // the link to a regular file is listed.
  std::filesystem::create_directory(dir / "folder.ild");
  std::filesystem::create_symlink(dir / "b.ild", dir / "link.ild");
  std::filesystem::create_symlink(dir / "folder.ild", dir / "dirlink.ild");

  const FileList list = ListIldaFiles(dir.path().string());
  EXPECT_EQ(list.directory, dir.path().string());
  EXPECT_EQ(list.names, (std::vector<std::string>{"A.ILD", "a.ild", "b.ild", "c.Ild", "link.ild"}));
}

// A directory that cannot be read gives an empty list, not an exception; CheckDirectoryReadable is
// what supplies the reason.
TEST(ListIldaFiles, ListsNothingForADirectoryThatCannotBeRead) {
  TempDir dir;
  EXPECT_TRUE(ListIldaFiles((dir / "missing").string()).names.empty());
  EXPECT_TRUE(ListIldaFiles("").names.empty());
}

TEST(SubdirectoryNames, ListsVisibleDirectoriesOnly) {
  TempDir dir;
  for (const char* name : {"beta", "Alpha", ".git", "gamma"})
    std::filesystem::create_directory(dir / name);
  test::WriteAllBytes(dir / "file", {1});
  EXPECT_EQ(SubdirectoryNames(dir.path().string()),
            (std::vector<std::string>{"Alpha", "beta", "gamma"}));
}

// The root already ends in its separator, so plain joining would turn it into "//a.ild".
TEST(BrowserPath, PutsExactlyOneSeparatorBetweenDirectoryAndName) {
  EXPECT_EQ(BrowserPath("/", "a.ild"), "/a.ild");
  EXPECT_EQ(BrowserPath("/media/usb", "a.ild"), "/media/usb/a.ild");
  EXPECT_EQ(BrowserPath("/media/usb/", "a.ild"), "/media/usb/a.ild");
}

TEST(BrowserScrollMax, IsTheLastIndexOverSixWithHalvesToEven) {
  struct Case {
    int files;
    int max;
  };
  // The halves show the rounding: 10 files give 9 / 6 = 1.5 and so 2, 16 files give 15 / 6 = 2.5
  // and also 2, and 22 files give 21 / 6 = 3.5 and so 4. Rounding halves up would make the second
  // of these 3.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{4, 0}, Case{7, 1}, Case{8, 1}, Case{10, 2},
                        Case{16, 2}, Case{19, 3}, Case{22, 4}, Case{32768, 5461}}) {
    SCOPED_TRACE(c.files);
    EXPECT_EQ(BrowserScrollMax(c.files - 1, BrowserGrid{}), c.max);
  }
}

TEST(ListDirectory, FillsTheFileListAndTheScrollRange) {
  BrowserState browser;
  ListDirectory(browser, {"/data",
                          {"a.ild", "b.ild", "c.ild", "d.ild", "e.ild", "f.ild", "g.ild", "h.ild",
                           "i.ild", "j.ild"}});
  EXPECT_EQ(browser.LastFileIndex, 9);
  EXPECT_EQ(browser.ScrollMax, 2);
  EXPECT_EQ(browser.Directory, "/data");
  EXPECT_EQ(browser.BrowserFiles[0], "/data/a.ild");
  EXPECT_EQ(browser.BrowserFiles[9], "/data/j.ild");

  // Listing again replaces the former list as a whole, including its last index and scroll range.
  ListDirectory(browser, {"/", {"z.ild"}});
  EXPECT_EQ(browser.LastFileIndex, 0);
  EXPECT_EQ(browser.ScrollMax, 0);
  EXPECT_EQ(browser.BrowserFiles[0], "/z.ild");

  ListDirectory(browser, {"/empty", {}});
  // An empty list is told by a last index of -1, so a loop or range check up to LastFileIndex
  // finds nothing; the scroll range must still not fall below 0.
  EXPECT_EQ(browser.LastFileIndex, -1);
  EXPECT_EQ(browser.ScrollMax, 0);
}

TEST(RelistDirectory, KeepsThePageWhereTheNewListReachesIt) {
  const auto names = [](int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.push_back("f" + std::to_string(100 + i) + ".ild");
    return list;
  };
  struct Case {
    int files;       // before
    int row;         // the page shown before
    int filesAfter;  // as the directory reads now
    int rowAfter;
  };
  // The row is kept up to the new list's scroll maximum. From 20 files at row 3, a list of 40
  // allows 6 rows and leaves 3, while a list of 8 allows round(7 / 6) = 1 and pulls the page back
  // to 1.
  for (const Case& c : {Case{20, 3, 21, 3}, Case{20, 3, 40, 3}, Case{20, 2, 13, 2},
                        Case{20, 3, 8, 1}, Case{20, 3, 0, 0}, Case{0, 0, 5, 0}}) {
    SCOPED_TRACE(testing::Message()
                 << c.files << " files at row " << c.row << ", then " << c.filesAfter);
    BrowserState browser;
    ListDirectory(browser, {"/data", names(c.files)});
    browser.ScrollValue = c.row;
    EXPECT_EQ(RelistDirectory(browser, {"/data", names(c.filesAfter)}), c.rowAfter);
    EXPECT_EQ(browser.ScrollValue, c.rowAfter);
    EXPECT_EQ(browser.LastFileIndex, c.filesAfter - 1);
    EXPECT_EQ(browser.ScrollMax, BrowserScrollMax(c.filesAfter - 1, BrowserGrid{}));
    EXPECT_EQ(browser.BrowserFiles.size(), std::size_t(c.filesAfter));
  }
}

TEST(ShowBrowserPage, ShowsTheFilesOfTheRowAndLeavesTheOtherSlotsGrey) {
  struct Case {
    int files;
    int row;
    int firstFile;  // 1-based number of the file in slot 0, 0 when none
    int shown;      // slots that show a file
    int scrollMax;
  };
  // Row 2 of 16 files starts at index 12, so slot 0 shows f13.ild and four slots are filled. Row 2
  // of 10 files also starts at index 12, past the last index 9, so the rounded scroll maximum can
  // reach a page with no file at all.
  for (const Case& c : {Case{0, 0, 0, 0, 0}, Case{7, 1, 7, 1, 1}, Case{10, 2, 0, 0, 2},
                        Case{16, 2, 13, 4, 2}, Case{4, 0, 1, 4, 0}, Case{16, 0, 1, 12, 2}}) {
    SCOPED_TRACE(testing::Message() << c.files << " files, row " << c.row);
    TempDir dir;
    AppState state;
    ListDirectory(state.Browser, WriteFiles(dir, c.files));
    EXPECT_EQ(state.Browser.ScrollMax, c.scrollMax);
    // All flags start as true so that a change in an empty slot would be seen: showing a page sets
    // the flag only for slots that have a file.
    state.Browser.SlotHasFile.fill(true);
    FakeBrowser view;
    ShowBrowserPage(state, c.row, view);
    for (int k = 0; k < kBrowserSlots; ++k) {
      SCOPED_TRACE(k);
      const auto slot = std::size_t(k);
      if (k < c.shown) {
        const int number = c.firstFile + k;
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.ild", number);
        EXPECT_EQ(view.numbers[slot], name);
        EXPECT_EQ(view.properties[slot], "Frames:  " + std::to_string(number) + "  Format 3D");
        EXPECT_EQ(view.icons[slot].background, kWindowText);
        EXPECT_FALSE(view.icons[slot].lines.empty());
      } else {
        EXPECT_EQ(view.numbers[slot], "");
        EXPECT_EQ(view.properties[slot], "");
        EXPECT_EQ(view.icons[slot].background, kButtonFace);
        EXPECT_TRUE(view.icons[slot].lines.empty());
      }
      // Empty slots keep what they held.
      EXPECT_TRUE(state.Browser.SlotHasFile[slot]);
    }
  }
}

// Each name starts with its digit, so the sorted list puts the files in slots 0 to 6 in the order
// they are written here. Every file fails or passes on its first header alone.
TEST(ShowBrowserPage, LabelsEachFormatAndMarksFilesItCannotShow) {
  TempDir dir;
  IldaBuilder three;
  for (int i = 0; i < 25; ++i) three.FrameOf(0, 3);
  three.End().WriteTo(dir / "1-3d.ild");
  IldaBuilder().FrameOf(1, 2).FrameOf(1, 2).End().WriteTo(dir / "2-2d.ild");
  // The colour table has 4 entries of 3 bytes, hence 12 bytes of data. Its total of 5 is looked
  // for in FrameCount at the end.
  IldaBuilder()
      .Header(2, 4)
      .Raw(std::vector<std::uint8_t>(12, 7))
      .Total(5)
      .WriteTo(dir / "3-table.ild");
  IldaBuilder().FrameOf(4, 0).WriteTo(dir / "4-truecolour.ild");
  const std::string badSignature = IldaBuilder().FrameOf(0, 3).Total(9).WriteTo(dir / "5-sig.ild");
  // The builder writes a correct header, so the faults are patched in afterwards: byte 0 spoils
  // the signature, and byte 5 in the next file is one of the reserved bytes after the four
  // signature letters. Their totals, 9 and 7, would show up in FrameCount if such a header were
  // accepted.
  auto bytes = test::ReadAllBytes(badSignature);
  bytes[0] = 'i';
  test::WriteAllBytes(badSignature, bytes);
  IldaBuilder().FrameOf(1, 3, 2).Total(7).WriteTo(dir / "6-reserved.ild");
  bytes = test::ReadAllBytes(dir / "6-reserved.ild");
  bytes[5] = 1;
  test::WriteAllBytes(dir / "6-reserved.ild", bytes);
  test::WriteAllBytes(dir / "7-short.ild", {'I', 'L'});

  AppState state;
  ListDirectory(state.Browser, ListIldaFiles(dir.path().string()));
  ASSERT_EQ(state.Browser.LastFileIndex, 6);
  FakeBrowser view;
  ShowBrowserPage(state, 0, view);

  struct Expected {
    const char* properties;
    Rgb background;
    bool hasFile;
    bool drawn;
  };
  // The labels are compared to the letter, blanks included: two stand before "Format 3D" and one
  // before "Format 2D".
  const Expected expected[] = {
      {"Frames:  25  Format 3D", kWindowText, true, true},
      {"Frames:  2 Format 2D", kWindowText, true, true},
      {"Uknown format: 2", kUnknownFormatColour, false, false},
      {"Uknown format: 4", kUnknownFormatColour, false, false},
      // A failing first header: the label does not repeat the count of the slot before.
      {"Bad header", kUnknownFormatColour, false, false},
      {"Bad header", kUnknownFormatColour, false, false},
      {"Bad header", kUnknownFormatColour, false, false},
  };
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(view.numbers[k]);
    EXPECT_EQ(view.properties[k], expected[k].properties);
    EXPECT_EQ(view.icons[k].background, expected[k].background);
    EXPECT_EQ(state.Browser.SlotHasFile[k], expected[k].hasFile);
    EXPECT_EQ(!view.icons[k].lines.empty(), expected[k].drawn);
  }
  EXPECT_EQ(kUnknownFormatColour, MakeRgb(255, 128, 128));
  // The last accepted first header was the colour table's.
  EXPECT_EQ(state.FrameCount, 5);
}

// Coordinates are divided by 1024 after a shift to zero, and y is turned over: -32768 gives x 0
// and y 64, and 32767 gives x 63 and y 64 - 63 = 1. The first point is drawn as a line onto
// itself, so two points make two lines. The colour 4242 is an arbitrary mark that proves the lines
// use PreviewPalette entry 1.
TEST(ShowBrowserPage, DrawsThumbnailsOnTheSixtyFourUnitScale) {
  TempDir dir;
  IldaBuilder()
      .Frame(0, {{-32768, -32768, 0, 1}, {32767, 32767, 0, 1}})
      .End()
      .WriteTo(dir / "a.ild");
  AppState state;
  state.Colors.PreviewPalette[1] = 4242;
  ListDirectory(state.Browser, ListIldaFiles(dir.path().string()));
  FakeBrowser view;
  ShowBrowserPage(state, 0, view);
  using Line = test::RecordingCanvas::LineCall;
  EXPECT_EQ(view.icons[0].lines, (std::vector<Line>{{0, 64, 0, 64, 4242}, {0, 64, 63, 1, 4242}}));
}

class ClickThumbnailTest : public testing::Test {
 protected:
  ClickThumbnailTest() {
    IldaBuilder three;
    for (int i = 0; i < 3; ++i) three.FrameOf(0, 5);
    three.End().WriteTo(dir / "a.ild");
    for (int i = 2; i <= 8; ++i)
      IldaBuilder().FrameOf(1, i).End().WriteTo(dir / ("f" + std::to_string(i) + ".ild"));
    ListDirectory(state.Browser, ListIldaFiles(dir.path().string()));
  }
  TempDir dir;
  AppState state;
  test::FakePlayback preview;
  test::RecordingMessages messages;
};

// With no file preview running, the click itself draws the first frame, enables playing and asks
// any other preview to stop. Five points give five lines, the first again from a point onto
// itself.
TEST_F(ClickThumbnailTest, SelectsTheFileAndShowsItsFirstFrame) {
  ClickThumbnail(state, 0, preview, messages);
  EXPECT_EQ(state.Browser.SelectedFile, (dir / "a.ild").string());
  EXPECT_EQ(preview.previewClears, 1);
  EXPECT_EQ(preview.frames, "Frame 1/ 3");
  EXPECT_EQ(preview.points, "Points 5");
  EXPECT_EQ(preview.canvas.lines.size(), 5u);
  EXPECT_TRUE(preview.playEnabled);
  EXPECT_EQ(preview.caption, "Preview: a.ild");
  EXPECT_TRUE(state.Preview.StopRequested);
  EXPECT_FALSE(state.Preview.FileSwitchPending);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ClickThumbnailTest, CountsSlotsFromTheTopRowOfThePage) {
  state.Browser.ScrollValue = 1;
  ClickThumbnail(state, 1, preview, messages);  // index 7: the eighth file
  EXPECT_EQ(state.Browser.SelectedFile, (dir / "f8.ild").string());
  EXPECT_EQ(preview.points, "Points 8");
}

// The flag of slot 8 is set to true beforehand as a stale value. The click goes by the index, 1 *
// 6 + 8 = 14, which is past the last index 7, and so clears the flag. A running file preview is
// stopped here instead of switched, as there is no file to hand it.
TEST_F(ClickThumbnailTest, AnEmptySlotOnlyStopsThePreview) {
  state.Browser.SelectedFile = "/before.ild";
  state.Browser.SlotHasFile[8] = true;
  state.Preview.FilePlaying = true;
  state.Browser.ScrollValue = 1;
  ClickThumbnail(state, 8, preview, messages);  // index 14 of 0..7
  EXPECT_TRUE(state.Preview.StopRequested);
  EXPECT_FALSE(state.Preview.FileSwitchPending);
  EXPECT_FALSE(state.Browser.SlotHasFile[8]);
  EXPECT_EQ(state.Browser.SelectedFile, "/before.ild");
  EXPECT_EQ(preview.previewClears, 0);
  EXPECT_FALSE(preview.playEnabled);
}

// A running file preview is not stopped but told of the switch, so the click draws nothing itself
// and leaves the play button alone. The queued show preview must be dropped, since the newly
// chosen file takes its place.
TEST_F(ClickThumbnailTest, HandsTheFileToARunningFilePreview) {
  state.Preview.FilePlaying = true;
  state.Preview.Queued = PreviewKind::Show;
  ClickThumbnail(state, 2, preview, messages);
  EXPECT_FALSE(state.Preview.StopRequested);
  EXPECT_TRUE(state.Preview.FileSwitchPending);
  EXPECT_FALSE(preview.playEnabled);
  EXPECT_EQ(state.Preview.Queued, PreviewKind::None);
  EXPECT_EQ(state.Browser.SelectedFile, (dir / "f3.ild").string());
}

// The file is overwritten after the fixture listed it, so the click is the first to meet the bad
// signature. The file becomes the selected one all the same.
TEST_F(ClickThumbnailTest, ABadFileIsReportedByTheFirstFramePreview) {
  test::WriteAllBytes(dir / "a.ild", {'X', 'L', 'D', 'A', 0, 0, 0, 0});
  ClickThumbnail(state, 0, preview, messages);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, std::string("File open error. Bad ILDA identificator:XLDA"));
  EXPECT_EQ(preview.frames, "Frame 1/ 0");
  EXPECT_EQ(state.Browser.SelectedFile, (dir / "a.ild").string());
}

// A file the program refuses but a conversion makes playable is reported with the way to it;
// one no conversion reads is reported as it was.
TEST_F(ClickThumbnailTest, ARefusedFileThatAConversionPlaysSaysARightClickConvertsIt) {
  const std::string hint =
      "\nA right-click on its thumbnail converts it: \"Convert to indexed colours...\".";
  TestPoint lit{1, 1, 0, 0};
  lit.red = 200;
  struct Case {
    const char* name;
    IldaBuilder file;
    std::string message;
  };
  // The four numbers in a message are the header's three reserved bytes followed by its format:
  // {139, 32, 0} with format 0 reads "139 32 0 0". Format 5, or odd reserved bytes on a format
  // that is otherwise playable, gets the hint; formats 3 and 6 do not.
  const std::vector<Case> cases = {
      {"true colour", IldaBuilder().Frame(5, {lit}).End(),
       "File open error. Bad Format Code: 0 0 0 5" + hint},
      {"reserved bytes only",
       IldaBuilder()
           .Frame(0, {lit},
                  [](IldaHeader& h) {
                    h.Reserved = {139, 32, 0};
                  })
           .End(),
       "File open error. Bad Format Code: 139 32 0 0" + hint},
      {"reserved bytes and format 3",
       IldaBuilder().Header(3, 1, [](IldaHeader& h) { h.Reserved[0] = 1; }).Raw(Bytes(8)),
       "File open error. Bad Format Code: 1 0 0 3"},
      {"format 6", IldaBuilder().Header(6, 1).Raw(Bytes(8)),
       "File open error. Bad Format Code: 0 0 0 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case reuses a.ild and the same recorder, so the messages must be cleared for the count
    // of one to hold.
    messages.shown.clear();
    c.file.WriteTo(dir / "a.ild");
    ClickThumbnail(state, 0, preview, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, c.message);
    EXPECT_EQ(messages.shown[0].title, "Error");
  }
}

TEST(MountedFileSystems, KeepsRealFileSystemsAndDecodesBlanks) {
  TempDir dir;
  // The file system type alone does not decide: the tmpfs on /tmp is kept, while those on /run and
  // /dev/shm are dropped. The root is mounted twice but may appear once, the line with too few
  // fields is skipped, and "\040" is the octal escape the mount table uses for a blank.
  const std::string mounts =
      "proc /proc proc rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "overlay / overlay rw 0 0\n"
      "devtmpfs /dev devtmpfs rw 0 0\n"
      "tmpfs /dev/shm tmpfs rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "tmpfs /run/user/1000 tmpfs rw 0 0\n"
      "tmpfs /tmp tmpfs rw 0 0\n"
      "/dev/sda2 /boot/efi vfat rw 0 0\n"
      "/dev/sdb1 /media/me/USB\\040STICK vfat rw 0 0\n"
      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
      "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
      "broken line\n";
  test::WriteAllBytes(dir / "mounts", std::vector<std::uint8_t>(mounts.begin(), mounts.end()));
  EXPECT_EQ(MountedFileSystems((dir / "mounts").string()),
            (std::vector<std::string>{"/", "/boot/efi", "/media/me/USB STICK", "/tmp"}));
  // A table that cannot be read still yields the root, so there is a drive to choose.
  EXPECT_EQ(MountedFileSystems((dir / "none").string()), std::vector<std::string>{"/"});
  // The default argument reads the running system's own table, where only the root can be counted
  // on.
  const std::vector<std::string> here = MountedFileSystems();
  EXPECT_NE(std::find(here.begin(), here.end(), "/"), here.end());
}

// The match goes by whole path parts: "/media/usbstick" begins with the letters of "/media/usb"
// but is not inside it, so it falls to the root. Of several holders the longest wins, whatever
// else matches.
TEST(DriveOf, IsTheLongestMountPointHoldingTheDirectory) {
  const std::vector<std::string> drives = {"/", "/media/usb", "/media/usb/inner"};
  EXPECT_EQ(DriveOf("/home/me", drives), "/");
  EXPECT_EQ(DriveOf("/media/usb", drives), "/media/usb");
  EXPECT_EQ(DriveOf("/media/usb/shows", drives), "/media/usb");
  EXPECT_EQ(DriveOf("/media/usbstick", drives), "/");
  EXPECT_EQ(DriveOf("/media/usb/inner/x", drives), "/media/usb/inner");
}

// The expected text is built from ENOENT and strerror, since the system's wording can differ
// between platforms and languages.
TEST(CheckDirectoryReadable, GivesTheErrorNumberAndTheSystemsDescription) {
  TempDir dir;
  EXPECT_EQ(test::MessageOf(CheckDirectoryReadable(dir.path().string())), "");
  EXPECT_EQ(test::MessageOf(CheckDirectoryReadable((dir / "gone").string())),
            "Error " + std::to_string(ENOENT) + " " + std::strerror(ENOENT));
}

TEST(BrowserFileToAdd, ADoubleClickAddsTheFileOnViewOrNothing) {
  BrowserState browser;
  for (int i = 0; i < 20; ++i) browser.BrowserFiles.push_back("/f" + std::to_string(i) + ".ild");
  browser.LastFileIndex = 19;
  browser.SlotHasFile.fill(true);
  browser.SlotHasFile[3] = false;
  struct Case {
    int slot, scroll, expected;
  };
  // Slot 2 at row 2 gives 2 * 6 + 2 = 14. The refusals each have their own cause: slot 3 is
  // flagged as having no file, slot 8 at row 2 gives index 20 after the last index 19, and slots
  // 12 and -1 lie outside the grid, even though index 12 exists.
  for (const Case& c : {Case{0, 0, 0}, Case{11, 0, 11}, Case{2, 2, 14}, Case{3, 0, -1},
                        Case{8, 2, -1}, Case{12, 0, -1}, Case{-1, 0, -1}}) {
    SCOPED_TRACE(testing::Message() << c.slot << " " << c.scroll);
    EXPECT_EQ(BrowserFileToAdd(browser, c.slot, c.scroll), c.expected);
  }
}

// Nothing stored depends on a 16-bit file count: every file of a large folder is listed, shown
// on the last page and can be added.
TEST(ListDirectory, ListsEveryFileOfAFolderOfFortyThousand) {
  TempDir dir;
  const std::string last = test::WriteManyFiles(dir.path(), 40000);
  AppState state;
  ListDirectory(state.Browser, ListIldaFiles(dir.path().string()));
  EXPECT_EQ(state.Browser.BrowserFiles.size(), 40000u);
  EXPECT_EQ(state.Browser.LastFileIndex, 39999);
  EXPECT_EQ(state.Browser.ScrollMax, 6666);  // 39999 / 6 = 6666.5 gives 6666
  FakeBrowser view;
  // Row 6666 starts at index 39996, so the last file, index 39999, stands in slot 3 and slot 4 is
  // empty.
  ShowBrowserPage(state, 6666, view);
  EXPECT_EQ(view.numbers[3], last);
  EXPECT_EQ(view.properties[3], "Frames:  1  Format 3D");
  EXPECT_EQ(view.numbers[4], "");
  EXPECT_EQ(BrowserFileToAdd(state.Browser, 3, 6666), 39999);
}

TEST(BrowserGridThatFits, TakesAsManyColumnsAndRowsAsTheRoomHoldsAndNeverFewerThanTwelve) {
  // The gaps count only between cells: 6 * 106 + 5 * 8 = 676 and 2 * 140 + 6 = 286. A seventh
  // column needs 7 * 106 + 6 * 8 = 790 and a third row 432, so 789 x 431 is one pixel short both
  // ways. A smaller room still gets 6 x 2, and a huge one stops at the upper limits.
  const CellPitch cell{106, 140, 8, 6};  // a room of 676 x 286 holds the least grid exactly
  struct Case {
    int width, height;
    BrowserGrid grid;
  };
  for (const Case& c : {Case{676, 286, {6, 2}}, Case{300, 100, {6, 2}}, Case{789, 431, {6, 2}},
                        Case{790, 432, {7, 3}}, Case{1702, 1000, {15, 6}},
                        Case{100000, 100000, {kMostBrowserColumns, kMostBrowserRows}}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(BrowserGridThatFits(c.width, c.height, cell), c.grid);
  }
}

TEST(BrowserScrollMax, AGrownGridDividesByItsColumnsAndStopsAsManyRowsSooner) {
  struct Case {
    int files;
    BrowserGrid grid;
    int max;
  };
  // The last index over the columns is rounded, then the rows beyond two are taken off, down to 0
  // at the least. 100 files in 10 x 4 give round(99 / 10) = 10, less 2, so 8; with 20 rows, 10
  // less 18 would be negative and becomes 0.
  for (const Case& c : {Case{16, {6, 2}, 2}, Case{16, {8, 2}, 2}, Case{17, {8, 2}, 2},
                        Case{100, {10, 4}, 8}, Case{100, {10, 20}, 0}, Case{0, {10, 4}, 0}}) {
    SCOPED_TRACE(testing::Message()
                 << c.files << " files, " << c.grid.columns << "x" << c.grid.rows);
    EXPECT_EQ(BrowserScrollMax(c.files - 1, c.grid), c.max);
  }
}

// The row is found again from the index of the top left file, rounded down to a whole row of the
// new grid. Only the current row is kept, so going to 10 columns and back ends at file 36, not at
// the 42 it began with.
TEST(SetBrowserGrid, KeepsTheFileAtTheTopLeftOnView) {
  BrowserState browser;
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("f" + std::to_string(100 + i) + ".ild");
  ListDirectory(browser, {"/data", names});
  browser.ScrollValue = 7;                         // file 42 at the top left
  EXPECT_EQ(SetBrowserGrid(browser, {10, 4}), 4);  // file 40: its row
  EXPECT_EQ(browser.ScrollValue, 4);
  EXPECT_EQ(browser.ScrollMax, 8);
  EXPECT_EQ(SetBrowserGrid(browser, {6, 2}), 6);  // file 36 on view, with 40 beside it
  EXPECT_EQ(browser.ScrollMax, BrowserScrollMax(99, BrowserGrid{}));
  // A grid that shows the whole list leaves no row to scroll.
  EXPECT_EQ(SetBrowserGrid(browser, {20, 10}), 0);
  EXPECT_EQ(browser.ScrollMax, 0);
}

}  // namespace
}  // namespace vmb
