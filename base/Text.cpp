#include "base/Text.h"

#include <cstdio>

namespace vmb {

std::string SignedText(long long value) {
  std::string text = value < 0 ? std::string() : std::string(" ");
  text += std::to_string(value);
  return text;
}

std::string PlainDecimalFormat::TwoDecimals(double value) const {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string FileNamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vmb
