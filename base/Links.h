#pragma once

#include <filesystem>

namespace vmb {

// Whether a path's last part may be a symbolic link to follow, or is refused when it is one.
enum class Links { Follow, Refuse };

// Where a write to a path lands once its symbolic links are followed.
struct FollowedPath {
  std::filesystem::path path;
  int error = 0;  // an errno value when the links could not be followed (a loop, say)
};

// The file a write to `path` lands in: each symbolic link is replaced by the path it holds, a
// relative one taken from the link's folder. A dangling link ends at the name it holds.
FollowedPath FollowLinks(std::filesystem::path path);

// The folder of `file`: "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& file);

}  // namespace vmb
