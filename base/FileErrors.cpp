#include "base/FileErrors.h"

#include <cstring>

namespace vmb {

std::string OpenErrorMessage(const std::string& path, int errorNumber) {
  return "File open error. Cannot open " + path + ": " + std::strerror(errorNumber);
}

std::string ReadErrorMessage(const std::string& path, int errorNumber) {
  return "File open error. Cannot read " + path + ": " + std::strerror(errorNumber);
}

}  // namespace vmb
