#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/Result.h"
#include "base/SettingsFile.h"

namespace vmb {

// The shows last opened or saved, most recent first, kept in recent.dat in the settings
// folder: ten rows of a path's length (unsigned 16-bit, little-endian) and room for 4,096
// bytes of path, the unused bytes 0. A row of length 0 is empty; a longer path is not kept.
inline constexpr const char* kRecentShowsFileName = "recent.dat";
inline constexpr std::size_t kRecentShows = 10;
inline constexpr std::size_t kRecentPathBytes = 4096;
inline constexpr std::size_t kRecentRowSize = 2 + kRecentPathBytes;
inline constexpr std::size_t kRecentShowsSize = kRecentShows * kRecentRowSize;

using RecentShows = std::vector<std::string>;

SettingsRecord EncodeRecentShows(const RecentShows& shows);
RecentShows DecodeRecentShows(const SettingsRecord& record);

// `path` first, the rest after it without a second copy of it, at most ten.
RecentShows WithRecentShow(RecentShows shows, const std::string& path);
RecentShows WithoutRecentShow(RecentShows shows, const std::string& path);

// The list in `folder`; a missing file is an empty list.
Result<RecentShows> ReadRecentShows(const std::filesystem::path& folder);
// Puts `path` at the top of the list in `folder`, or takes it off. The list is read and written
// under the folder's change lock, so that no program loses another's change.
Status RememberRecentShow(const std::filesystem::path& folder, const std::string& path);
Status ForgetRecentShow(const std::filesystem::path& folder, const std::string& path);

}  // namespace vmb
