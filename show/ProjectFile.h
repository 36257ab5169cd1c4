#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"
#include "base/Text.h"
#include "show/ShowList.h"

namespace vmb {

// The project file (.lsp): the 18-byte signature, the entry count (signed 16-bit) and one
// 278-byte record per entry, all integers little-endian.
inline constexpr char kProjectSignature[] = "Vortimundelbrasque";
inline constexpr std::size_t kProjectSignatureSize = 18;
inline constexpr std::size_t kProjectHeaderSize = 20;
inline constexpr std::size_t kProjectRecordSize = 278;

inline constexpr const char* kProjectDamagedMessage =
    VMB_TEXT("File damaged or was created by another program");

void EncodeShowItem(const ShowItem& item, std::span<std::uint8_t, kProjectRecordSize> out);
ShowItem DecodeShowItem(std::span<const std::uint8_t, kProjectRecordSize> bytes);

// The whole file for entries 1 to ShowCount (none when ShowCount is 0 or less).
std::vector<std::uint8_t> EncodeProject(const ShowState& show);
// A project of `items` (at most the first 255): also the form in which entries are copied.
std::vector<std::uint8_t> EncodeProject(std::span<const ShowItem> items);

// A project file read and checked whole; nothing of the show is touched while reading.
struct ProjectContents {
  // Fails with kProjectDamagedMessage for a file that is no sound project, and with why it
  // could not be read for one that could not. The window tells both as damage.
  Status status;
  std::int16_t count = 0;       // as stored; 0 or less means an empty show
  std::vector<ShowItem> items;  // entries 1 to count
  bool ok() const { return status.ok(); }
};

// Checks the signature, a count of at most 255 and that all `count` records are present.
ProjectContents DecodeProject(std::span<const std::uint8_t> bytes);
ProjectContents ReadProjectFile(const std::string& path);

// Makes the contents the show: the count (an empty show for 0 or less), slots 1 to count, the
// timeline's scroll range from its first page; the show counts as unchanged. Slots above the
// count keep what they held. The caller redraws the timeline.
void ApplyProject(ShowState& show, const ProjectContents& contents);

// Reads the file and, when it is sound, makes it the show; otherwise the show is as it was.
ProjectContents OpenProjectFile(ShowState& show, const std::string& path);

// Writes entries 1 to ShowCount to `path`, replacing any file of that name only once the new
// one is complete; when the file could not be written the old file is as it was.
Status SaveProjectFile(const ShowState& show, const std::string& path);

}  // namespace vmb
