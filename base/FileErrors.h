#pragma once

#include <string>

namespace vmb {

// "File open error. Cannot open PATH: <the system's reason>".
std::string OpenErrorMessage(const std::string& path, int errorNumber);
// "File open error. Cannot read PATH: <the system's reason>".
std::string ReadErrorMessage(const std::string& path, int errorNumber);

}  // namespace vmb
