/*
 * Checks where vmb prints its help and with which status: on standard output with 0 when asked
 * for, on standard error with 2 after a mistake. The commands to try are read from the program's
 * own usage text, so a newly listed command is tested without a change here.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "support/RunCli.h"

namespace vmb::test {
namespace {

// The command names that the program's own usage text lists, one "  NAME ..." line each.
std::vector<std::string> ListedCommands(const std::string& usage) {
  std::vector<std::string> names;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  ", 0) == 0) names.push_back(line.substr(2, line.find(' ', 2) - 2));
  return names;
}

TEST(VmbHelp, AskedForGoesToStandardOutputWithStatusZero) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const CliResult asked = RunVmb({option});
    EXPECT_EQ(asked.exitCode, 0);
    EXPECT_EQ(asked.err, "");
    EXPECT_NE(asked.out.find("usage: vmb COMMAND"), std::string::npos) << asked.out;
  }
  const std::vector<std::string> commands = ListedCommands(RunVmb({"--help"}).out);
  // Keeps the loop from passing on an empty list if the usage text changes its layout.
  ASSERT_GE(commands.size(), 7u);
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const CliResult asked = RunVmb({command, "--help"});
    EXPECT_EQ(asked.exitCode, 0);
    EXPECT_EQ(asked.err, "");
    EXPECT_NE(asked.out.find("vmb " + command), std::string::npos) << asked.out;
  }
}

TEST(VmbHelp, AUsageMistakeGoesToStandardErrorWithStatusTwo) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                    {"nosuchcommand"},
                                                    {"--nosuchoption"},
                                                    {"info"},
                                                    {"info", "--nosuchoption", "--help"}}) {
    // front() needs an element, so the empty command line gets a label of its own.
    SCOPED_TRACE(arguments.empty() ? std::string("(nothing)") : arguments.front());
    const CliResult mistaken = RunVmb(arguments);
    EXPECT_EQ(mistaken.exitCode, 2);
    EXPECT_EQ(mistaken.out, "");
    EXPECT_NE(mistaken.err, "");
  }
}

}  // namespace
}  // namespace vmb::test
