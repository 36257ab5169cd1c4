#pragma once

#include <string>
#include <vector>

namespace vmb::test {

struct CliResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the vmb command-line tool with the given arguments (no shell involved) and collects
// its exit status and both output streams.
CliResult RunVmb(const std::vector<std::string>& arguments);

}  // namespace vmb::test
