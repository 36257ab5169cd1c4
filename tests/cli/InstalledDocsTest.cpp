/*
 * Holds the manual page and the bash completion against what vmb itself prints, so that neither
 * can drift from the program. The command names come from `vmb --help` and the options from each
 * command's own help; the same sets are then cut out of the two files under VMB_DATA_DIR with
 * regular expressions and compared. As these are sets, order and repetition do not matter, but a
 * name found on one side alone fails the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

std::string ReadText(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadAllBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The commands of `vmb --help`, one "  NAME ..." line each.
Names ListedCommands() {
  Names names;
  std::istringstream lines(RunVmb({"--help"}).out);
  // For "  info  ..." the next space is at 6, so 4 characters from position 2 give "info".
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  ", 0) == 0) names.insert(line.substr(2, line.find(' ', 2) - 2));
  return names;
}

// The long options of `vmb COMMAND --help`, Qt's own --help-all left out.
Names HelpOptions(const std::string& command) {
  Names options;
  // Kept in a variable because the regex iterators point into this string.
  const std::string help = RunVmb({command, "--help"}).out;
  // The option must open its line, after spaces and perhaps a short form: "  -h, --help" gives
  // "--help", while an option mentioned within a description is passed over.
  const std::regex option(R"((?:^|\n) +(?:-\w, )?(--[a-z-]+))");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it)
    if ((*it)[1] != "--help-all") options.insert((*it)[1]);
  return options;
}

// Each command's paragraph of the manual page's COMMANDS section: from its ".TP" and ".BR
// NAME" lines to the next command's or the next section.
std::map<std::string, std::string> ManualCommands(const std::string& page, const Names& commands) {
  std::map<std::string, std::string> blocks;
  const std::size_t start = page.find("\n.SH COMMANDS\n");
  // Searching from start + 1 steps over the heading's own newline, which would match again. In the
  // last section end is npos, and substr runs to the end of the page.
  const std::size_t end = page.find("\n.SH ", start + 1);
  std::istringstream lines(page.substr(start, end - start));
  std::string current;
  bool afterTp = false;
  for (std::string line; std::getline(lines, line);) {
    if (afterTp && line.rfind(".BR ", 0) == 0) {
      const std::string name = line.substr(4, line.find(' ', 4) - 4);
      // An option's own ".TP" and ".BR" pair names no command, so it stays in the current
      // paragraph.
      if (commands.count(name)) current = name;
    }
    // Set after the check above, which needs to know about the line before.
    afterTp = line == ".TP";
    if (!current.empty()) blocks[current] += line + "\n";
  }
  return blocks;
}

// The long options a piece of roff names, as "\-\-name".
Names RoffOptions(const std::string& roff) {
  Names options;
  // Roff writes a hyphen as "\-": "\-\-scan\-rate" is captured as "scan\-rate" and becomes
  // "--scan-rate" below.
  const std::regex option(R"(\\-\\-([a-z][a-z\\-]*[a-z]))");
  for (auto it = std::sregex_iterator(roff.begin(), roff.end(), option);
       it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[1];
    name = std::regex_replace(name, std::regex(R"(\\-)"), "-");
    options.insert("--" + name);
  }
  return options;
}

// The options the completion offers each command: its `COMMAND) echo "..." ;;` lines.
std::map<std::string, Names> CompletionOptions(const std::string& script) {
  std::map<std::string, Names> offered;
  const std::regex line(R"re(\n +([a-z]+)\) echo "([^"]*)" ;;)re");
  for (auto it = std::sregex_iterator(script.begin(), script.end(), line);
       it != std::sregex_iterator(); ++it) {
    std::istringstream words((*it)[2].str());
    // An empty list adds no entry, so the command then counts as having no options offered.
    for (std::string word; words >> word;) offered[(*it)[1]].insert(word);
  }
  return offered;
}

Names CompletionCommands(const std::string& script) {
  const std::smatch found = [&] {
    std::smatch m;
    std::regex_search(script, m, std::regex(R"re(local commands="([^"]*)")re"));
    return m;
  }();
  // Without a match the group is empty and so is the set, which fails the comparison with the
  // listed commands.
  Names names;
  std::istringstream words(found[1].str());
  for (std::string word; words >> word;) names.insert(word);
  return names;
}

TEST(InstalledDocs, TheManualPageDescribesEveryCommandWithTheOptionsItsHelpLists) {
  const Names commands = ListedCommands();
  // Keeps the loop below from passing on an empty or badly read list.
  ASSERT_GE(commands.size(), 10u);
  const std::string page = ReadText(fs::path(VMB_DATA_DIR) / "man/vmb.1");
  const auto blocks = ManualCommands(page, commands);
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(blocks.count(command)) << "no paragraph for the command";
    Names expected = HelpOptions(command);
    expected.erase("--help");  // described once for every command
    EXPECT_EQ(RoffOptions(blocks.at(command)), expected);
  }
}

TEST(InstalledDocs, TheBashCompletionOffersEveryCommandAndItsOptions) {
  const std::string script = ReadText(fs::path(VMB_DATA_DIR) / "bash-completion/vmb");
  const Names commands = ListedCommands();
  EXPECT_EQ(CompletionCommands(script), commands);
  const auto offered = CompletionOptions(script);
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(offered.count(command)) << "no options offered";
    // Unlike in the manual page, --help is expected here for each command.
    EXPECT_EQ(offered.at(command), HelpOptions(command));
  }
}

}  // namespace
}  // namespace vmb::test
