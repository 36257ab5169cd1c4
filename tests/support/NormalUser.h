#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace vmb::test {

// Runs `work` with a normal user's rights, for tests of what such a user may not do: in a
// forked child that has become `nobody` when the tests run as root, in this process
// otherwise. Gives what `work` returned, or a note of how the child ended.
std::string AsNormalUser(const std::function<std::string()>& work);

// Makes `path` belong to the user AsNormalUser runs as (nothing to do when not root).
void GiveToNormalUser(const std::filesystem::path& path);

}  // namespace vmb::test
