#pragma once

#include <QJsonObject>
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

// One line of vmb's JSON output as an object; a line that is not valid JSON fails the test.
QJsonObject ParseJsonLine(const std::string& line);

}  // namespace vmb::test
