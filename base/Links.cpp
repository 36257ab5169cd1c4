/*
 * Resolves the links in a path's last place one at a time, so that a caller learns the final name
 * even where no file exists yet.
 */
#include "base/Links.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vmb {
namespace {

// The system's own limit for resolving a path.
constexpr int kMaxLinkHops = 40;

}  // namespace

FollowedPath FollowLinks(std::filesystem::path path) {
  // Forty links in a row still resolve, as the 41st look finds the file; one more ends in ELOOP.
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {path};
    char held[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), held, sizeof held);
    if (length < 0) return {path, errno};
    // readlink cuts a long target silently, so a full buffer counts as too long.
    if (std::size_t(length) >= sizeof held) return {path, ENAMETOOLONG};
    const std::filesystem::path next(std::string(held, std::size_t(length)));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return {path, ELOOP};
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace vmb
