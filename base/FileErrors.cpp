/*
 * Builds the user's messages for files that cannot be opened or read, from the path and either an
 * errno value or the file's mode.
 */
#include "base/FileErrors.h"

#include <sys/stat.h>

#include <cstring>

namespace vmb {

std::string OpenErrorMessage(const std::string& path, int errorNumber) {
  return "File open error. Cannot open " + path + ": " + std::strerror(errorNumber);
}

std::string ReadErrorMessage(const std::string& path, int errorNumber) {
  return "File open error. Cannot read " + path + ": " + std::strerror(errorNumber);
}

std::string NotRegularOpenMessage(const std::string& path, mode_t mode) {
  return "File open error. Cannot open " + path + ": it is " + FileKindName(mode) +
         ", not a regular file";
}

std::string FileKindName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  // Reached only with a mode taken without following links, as lstat gives it; stat reports the
  // file behind the link.
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISREG(mode)) return "a regular file";
  return "a file of an unknown kind";
}

}  // namespace vmb
