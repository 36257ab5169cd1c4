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
// The same for another executable, such as a copy of vmb in a folder of its own.
CliResult RunProgram(const std::string& program, const std::vector<std::string>& arguments);
// Where the vmb executable under test lies.
std::string VmbPath();

// One line of vmb's JSON output as an object; a line that is not valid JSON fails the test.
QJsonObject ParseJsonLine(const std::string& line);

}  // namespace vmb::test
