#pragma once

#include <sys/types.h>

#include <string>

namespace vmb {

// "File open error. Cannot open PATH: <the system's reason>".
std::string OpenErrorMessage(const std::string& path, int errorNumber);
// "File open error. Cannot read PATH: <the system's reason>".
std::string ReadErrorMessage(const std::string& path, int errorNumber);
// "File open error. Cannot open PATH: it is a named pipe (FIFO), not a regular file", naming
// what the file of `mode` is.
std::string NotRegularOpenMessage(const std::string& path, mode_t mode);

// What a file of `mode` is, as the messages name it: "a directory", "a named pipe (FIFO)", ...
std::string FileKindName(mode_t mode);

}  // namespace vmb
