// The manual pages say what the programs do: every option a program's --help lists is described
// in its page, under the subcommand it belongs to, and the page describes no option the program
// does not have. The pages also render without a warning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace cpe {
namespace {

using Options = std::set<std::string>;

// The long options a --help text lists: the first "--name" of each line that begins with blanks
// and a dash (CLI11: "  -h,--help", Qt: "  -h, --help", the emulator: "  --port N").
Options help_options(const std::string& help) {
  Options options;
  const std::regex item("^ +-");
  const std::regex name("--[a-z][a-z0-9-]*");
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, item) && std::regex_search(line, match, name)) {
      options.insert(match.str());
    }
  }
  return options;
}

// The options a page describes, by section: "" for those before the first subsection, else the
// subsection's title. An option is described by the line after ".TP".
std::map<std::string, Options> page_options(const std::string& page) {
  std::map<std::string, Options> sections;
  const std::regex option(R"(\\-\\-([a-z][a-z0-9\\-]*))");
  std::string section;
  bool item = false;
  bool in_options = false;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      in_options = line == ".SH \"SUBCOMMANDS AND OPTIONS\"";
      section.clear();
      continue;
    }
    if (!in_options) continue;
    if (line.rfind(".SS ", 0) == 0) {
      section = line.substr(4);
      sections[section];
      continue;
    }
    if (item) {
      for (auto it = std::sregex_iterator(line.begin(), line.end(), option);
           it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1].str();
        name = std::regex_replace(name, std::regex(R"(\\-)"), "-");
        sections[section].insert("--" + name);
      }
    }
    item = line == ".TP";
  }
  return sections;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string page(const std::string& name) {
  return read_text(std::string(CPE_MAN_DIR) + "/" + name + ".1");
}

std::string help_of(std::vector<std::string> argv) {
  argv.emplace_back("--help");
  const testing::RunResult result = testing::run_program(argv);
  EXPECT_EQ(result.exit_code, 0) << argv.front();
  return result.out;
}

TEST(ManualPage, CpeConfigureDescribesEveryOptionOfEverySubcommand) {
  const std::map<std::string, Options> described = page_options(page("cpe-configure"));
  const std::string top = help_of({CPE_CONFIGURE});
  ASSERT_TRUE(described.count(""));
  EXPECT_EQ(described.at(""), help_options(top));

  // The subcommands the help lists, each with its own subsection.
  std::vector<std::string> subcommands;
  std::istringstream lines(top.substr(top.find("Subcommands:")));
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, std::regex("^  ([a-z]+) "))) subcommands.push_back(match[1]);
  }
  EXPECT_THAT(subcommands, ::testing::ElementsAre("preview", "check", "run", "batch", "diff",
                                                  "history", "help"));
  for (const std::string& sub : subcommands) {
    SCOPED_TRACE(sub);
    ASSERT_TRUE(described.count(sub)) << "no subsection for " << sub;
    EXPECT_EQ(described.at(sub), help_options(help_of({CPE_CONFIGURE, sub})));
  }
  EXPECT_EQ(described.size(), subcommands.size() + 1);
}

TEST(ManualPage, TheWindowAndTheEmulatorDescribeEveryOption) {
  const std::vector<std::pair<std::string, std::string>> programs = {
      {"cpe-configurator", CPE_CONFIGURATOR}, {"zyxel-emulator", ZYXEL_EMULATOR_PATH}};
  for (const auto& [name, program] : programs) {
    SCOPED_TRACE(name);
    const std::map<std::string, Options> described = page_options(page(name));
    ASSERT_EQ(described.size(), 1u);
    const Options listed = help_options(help_of({program}));
    EXPECT_THAT(listed, ::testing::Contains("--version"));
    EXPECT_EQ(described.begin()->second, listed);
  }
}

TEST(ManualPage, CpeConfigureNamesEveryExitStatusOfItsHelp) {
  const std::string help = help_of({CPE_CONFIGURE});
  const std::string text = page("cpe-configure");
  const std::string statuses = text.substr(text.find(".SH \"EXIT STATUS\""));
  std::istringstream lines(help.substr(help.find("Exit status:")));
  int seen = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("^  ([0-9]+) "))) continue;
    ++seen;
    EXPECT_THAT(statuses, ::testing::HasSubstr(".TP\n.B " + match[1].str() + "\n"));
  }
  EXPECT_GT(seen, 0);
}

TEST(ManualPage, EveryPageHasItsSectionsAndRendersWithoutAWarning) {
  for (const std::string name : {"cpe-configure", "cpe-configurator", "zyxel-emulator"}) {
    SCOPED_TRACE(name);
    const std::string text = page(name);
    // The heading names the version the program says it is.
    EXPECT_THAT(text.substr(0, text.find('\n')),
                ::testing::HasSubstr("\"cpe-configurator " CPE_VERSION "\""));
    for (const std::string section : {".SH NAME", ".SH SYNOPSIS", ".SH \"SUBCOMMANDS AND OPTIONS\"",
                                      ".SH \"EXIT STATUS\"", ".SH FILES", ".SH EXAMPLES"}) {
      EXPECT_THAT(text, ::testing::HasSubstr("\n" + section + "\n"));
    }
    const std::string err = ::testing::TempDir() + "man-" + name + ".err";
    const testing::RunResult rendered =
        testing::run_program({"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8",
                              std::string(CPE_MAN_DIR) + "/" + name + ".1"},
                             {"LC_ALL=C.UTF-8", "MANWIDTH=80"}, std::chrono::seconds(30), err);
    EXPECT_EQ(rendered.exit_code, 0);
    // Bold and underlined letters come as letter, backspace, letter.
    const std::string plain = std::regex_replace(rendered.out, std::regex("[^\b]\b"), "");
    EXPECT_THAT(plain, ::testing::HasSubstr("\nSYNOPSIS\n"));
    EXPECT_EQ(read_text(err), "");
  }
}

}  // namespace
}  // namespace cpe
