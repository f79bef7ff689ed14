// The bash completion of cpe-configure, run through bash as the shell runs it: the function is
// registered, and COMP_WORDS of a partly typed command line complete to subcommands, options,
// the values the options take and file names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/models.h"
#include "support/child_process.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;
using Words = std::set<std::string>;

// The device table's short names that begin with `prefix`: what --device completes to.
Words models_starting(std::string_view prefix) {
  Words words;
  for (const DeviceProfile& device : kDeviceProfiles) {
    if (device.short_name.starts_with(prefix)) words.emplace(device.short_name);
  }
  return words;
}

// Runs `script` in bash after sourcing the completion file, in `folder`; its standard output.
std::string in_bash(const std::string& script, const fs::path& folder = fs::temp_directory_path()) {
  const testing::RunResult result = testing::run_program(
      {"bash", "--norc", "--noprofile", "-c",
       "cd \"$CPE_FOLDER\" && source \"$CPE_COMPLETION\" && " + script},
      {"CPE_FOLDER=" + folder.string(), "CPE_COMPLETION=" + std::string(CPE_COMPLETION_FILE)});
  EXPECT_EQ(result.exit_code, 0) << script;
  return result.out;
}

// What the completion offers for `words`, the last one being completed.
Words complete(const std::vector<std::string>& words,
               const fs::path& folder = fs::temp_directory_path()) {
  std::string array;
  for (const std::string& word : words) array += " '" + word + "'";
  const std::string out =
      in_bash("COMP_WORDS=(" + array + "); COMP_CWORD=" + std::to_string(words.size() - 1) +
                  "; _cpe_configure; printf '%s\\n' \"${COMPREPLY[@]}\"",
              folder);
  Words offered;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) offered.insert(line);
  }
  return offered;
}

TEST(Completion, IsRegisteredForCpeConfigure) {
  EXPECT_EQ(in_bash("complete -p cpe-configure"), "complete -F _cpe_configure cpe-configure\n");
}

TEST(Completion, OffersSubcommandsOptionsAndValues) {
  struct Case {
    std::vector<std::string> words;
    Words expected;
  };
  const std::vector<Case> cases = {
      {{"cpe-configure", ""},
       {"preview", "check", "run", "batch", "diff", "history", "help", "--help", "--version",
        "-V"}},
      {{"cpe-configure", "d"}, {"diff"}},
      {{"cpe-configure", "p"}, {"preview"}},
      {{"cpe-configure", "help", ""},
       {"preview", "check", "run", "batch", "diff", "history", "help"}},
      {{"cpe-configure", "history", ""}, {"show", "push"}},
      {{"cpe-configure", "history", "show", ""}, {}},
      {{"cpe-configure", "history", "--state", "p"}, {"partly configured"}},
      {{"cpe-configure", "history", "--format", ""}, {"text", "json"}},
      {{"cpe-configure", "history", "--sheet", ""}, {}},
      {{"cpe-configure", "history", "--s"},
       {"--sheet", "--serial", "--since", "--settings", "--state"}},
      {{"cpe-configure", "help", "run", ""}, {}},
      {{"cpe-configure", "run", "--practice", ""}, {"V4", "V3"}},
      {{"cpe-configure", "run", "--device", ""}, models_starting("")},
      {{"cpe-configure", "preview", "--device", "W"}, models_starting("W")},
      // --device=E, as bash splits it at "=".
      {{"cpe-configure", "check", "--device", "=", "E"}, models_starting("E")},
      {{"cpe-configure", "check", "--practice", "=", ""}, {"V4", "V3"}},
      {{"cpe-configure", "preview", "--print", ""}, {"commands", "log", "message"}},
      {{"cpe-configure", "check", "--format", ""}, {"text", "json"}},
      {{"cpe-configure", "diff", "--format", ""}, {"text", "json"}},
      {{"cpe-configure", "diff", "--ig"}, {"--ignore"}},
      {{"cpe-configure", "diff", "--ignore", ""}, {}},
      {{"cpe-configure", "run", "--password-"}, {"--password-env", "--password-file"}},
      {{"cpe-configure", "batch", "--re"}, {"--report", "--retries"}},
      // Values of the technician's own get nothing offered.
      {{"cpe-configure", "run", "--router", ""}, {}},
      {{"cpe-configure", "run", "--port", ""}, {}},
      {{"cpe-configure", "check", "--page", ""}, {}},
      {{"cpe-configure", "batch", "--parallel", ""}, {}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += w + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(complete(c.words), c.expected);
  }
}

TEST(Completion, OffersFileNamesWhereAFileIsAskedFor) {
  const fs::path folder =
      fs::temp_directory_path() / ("cpe_completion_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "sheets");
  std::ofstream(folder / "customer sheet.csv") << "a\n";
  std::ofstream(folder / "jobs.csv") << "a\n";
  struct Case {
    std::vector<std::string> words;
    Words expected;
  };
  const std::vector<Case> cases = {
      {{"cpe-configure", "run", "--sheet", "cu"}, {"customer sheet.csv"}},
      {{"cpe-configure", "preview", "--save", "s"}, {"sheets"}},
      {{"cpe-configure", "check", "--sheet", ""}, {"customer sheet.csv", "jobs.csv", "sheets"}},
      {{"cpe-configure", "batch", "j"}, {"jobs.csv"}},
      {{"cpe-configure", "batch", "--parallel", "2", "j"}, {"jobs.csv"}},
      {{"cpe-configure", "run", "--password-file", "jo"}, {"jobs.csv"}},
      {{"cpe-configure", "diff", "cu"}, {"customer sheet.csv"}},
      {{"cpe-configure", "diff", "jobs.csv", "--ignore", "/a", "s"}, {"sheets"}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += w + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(complete(c.words, folder), c.expected);
  }
  fs::remove_all(folder);
}

TEST(Completion, OffersEveryOptionOfEachSubcommandAsItsHelpListsThem) {
  for (const std::string sub : {"preview", "check", "run", "batch", "diff", "history"}) {
    SCOPED_TRACE(sub);
    const testing::RunResult help = testing::run_program({CPE_CONFIGURE, sub, "--help"});
    ASSERT_EQ(help.exit_code, 0);
    Words listed;
    const std::regex item(R"(^ +(-h,)?(--[a-z][a-z0-9-]*))");
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (std::regex_search(line, match, item)) listed.insert(match[2]);
    }
    EXPECT_EQ(complete({"cpe-configure", sub, "-"}), listed);
  }
}

}  // namespace
}  // namespace cpe
