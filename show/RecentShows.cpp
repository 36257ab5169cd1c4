/*
 * Keeps a short list of show paths as a settings record of fixed size. WithRecentShow and
 * WithoutRecentShow edit a list in memory only; RememberRecentShow and ForgetRecentShow hand such
 * an edit to ChangeRecentShows, which reads, edits and writes the stored list as one change.
 */
#include "show/RecentShows.h"

#include <algorithm>
#include <functional>

namespace vmb {
namespace {

using Edit = std::function<RecentShows(RecentShows)>;

Status ChangeRecentShows(const std::filesystem::path& folder, const Edit& edit) {
  // Has to exist before the list is read and until Commit; a list read earlier could be out of
  // date by the time it is written.
  SettingsChange change(folder);
  if (!change.status()) return change.status();
  const Result<RecentShows> shows = ReadRecentShows(folder);
  if (!shows) return shows.failure();
  if (const Status prepared = change.Prepare(kRecentShowsFileName, EncodeRecentShows(edit(*shows)));
      !prepared)
    return prepared;
  return change.Commit();
}

}  // namespace

SettingsRecord EncodeRecentShows(const RecentShows& shows) {
  SettingsRecord record(kRecentShowsSize);
  std::size_t row = 0;
  for (const std::string& path : shows) {
    if (row == kRecentShows) break;
    // An empty path would look like an unused row. A skipped path takes no row, so the stored ones
    // stay packed.
    if (path.empty() || path.size() > kRecentPathBytes) continue;
    const std::size_t at = row++ * kRecentRowSize;
    record.SetLittle16(at, std::uint16_t(path.size()));
    for (std::size_t i = 0; i < path.size(); ++i) record.SetByte(at + 2 + i, std::uint8_t(path[i]));
  }
  return record;
}

// Row order is list order; skipped rows leave no gap.
RecentShows DecodeRecentShows(const SettingsRecord& record) {
  RecentShows shows;
  for (std::size_t row = 0; row < kRecentShows; ++row) {
    const std::size_t at = row * kRecentRowSize;
    const std::size_t length = record.Little16(at);
    // A length beyond the row's room is damage: the row is skipped.
    if (length == 0 || length > kRecentPathBytes) continue;
    std::string path(length, '\0');
    for (std::size_t i = 0; i < length; ++i) path[i] = char(record.Byte(at + 2 + i));
    shows.push_back(std::move(path));
  }
  return shows;
}

RecentShows WithRecentShow(RecentShows shows, const std::string& path) {
  // Removing first means a path already among ten moves to the front without pushing another out.
  shows = WithoutRecentShow(std::move(shows), path);
  shows.insert(shows.begin(), path);
  if (shows.size() > kRecentShows) shows.resize(kRecentShows);
  return shows;
}

RecentShows WithoutRecentShow(RecentShows shows, const std::string& path) {
  // Compares exactly: two spellings of one path are two entries.
  std::erase(shows, path);
  return shows;
}

Result<RecentShows> ReadRecentShows(const std::filesystem::path& folder) {
  const Result<SettingsRecord> read =
      ReadSettingsFile(folder / kRecentShowsFileName, kRecentShowsSize);
  if (!read) return read.failure();
  return DecodeRecentShows(*read);
}

Status RememberRecentShow(const std::filesystem::path& folder, const std::string& path) {
  return ChangeRecentShows(
      folder, [&](RecentShows shows) { return WithRecentShow(std::move(shows), path); });
}

Status ForgetRecentShow(const std::filesystem::path& folder, const std::string& path) {
  return ChangeRecentShows(
      folder, [&](RecentShows shows) { return WithoutRecentShow(std::move(shows), path); });
}

}  // namespace vmb
