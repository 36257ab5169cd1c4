#pragma once

#include <string>

namespace vmb {

// A number with one leading blank in the place of the sign: 25 gives " 25", -5 gives "-5".
std::string SignedText(long long value);

// Formats a real number with two decimals in the user's locale (the forms use the system
// locale, the command-line tool and the tests the plain C form).
class DecimalFormat {
 public:
  virtual ~DecimalFormat() = default;
  virtual std::string TwoDecimals(double value) const = 0;
};

class PlainDecimalFormat : public DecimalFormat {
 public:
  std::string TwoDecimals(double value) const override;
};

// The name part of a path (what follows the last '/').
std::string FileNamePart(const std::string& path);

}  // namespace vmb
