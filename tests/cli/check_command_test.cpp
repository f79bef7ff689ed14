// cpe-configure check and preview --explain as a technician uses them the evening before a visit:
// every command with the sheet cells it came from, every problem and warning with its cells, as
// text and as JSON, without a router.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_refusal.h"
#include "support/child_process.h"
#include "support/cli_folder.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;
using nlohmann::json;

std::string example(const std::string& name) {
  return std::string(CPE_EXAMPLES_DIR) + "/" + name + ".csv";
}

testing::RunResult check(const std::string& sheet, const std::string& practice,
                         const std::string& device, const std::string& format = "text") {
  return testing::run_program({CPE_CONFIGURE, "check", "--practice", practice, "--device", device,
                               "--sheet", sheet, "--format", format});
}

json check_json(const std::string& sheet, const std::string& practice, const std::string& device,
                int expected_status = 0) {
  const testing::RunResult run = check(sheet, practice, device, "json");
  EXPECT_EQ(run.exit_code, expected_status) << run.out;
  return json::parse(run.out);
}

// "E4 F4|E5|...": the cells of each source, sources apart by "|".
std::string cells_of(const json& sources) {
  std::string text;
  for (const json& source : sources) {
    if (!text.empty()) text += '|';
    std::string cells;
    for (const json& cell : source["cells"])
      cells += (cells.empty() ? "" : " ") + cell.get<std::string>();
    text += cells;
  }
  return text;
}

// The first command (or refused command) that starts with `start`.
const json* command_starting(const json& report, const std::string& start) {
  for (const json& section : report["sections"]) {
    for (const json& command : section["commands"]) {
      const json& text = command["command"].is_null() ? command["refused"] : command["command"];
      if (text.get<std::string>().starts_with(start)) return &command;
    }
  }
  return nullptr;
}

// A copy of `sheet` with column E of the 1-based rows in `cells` replaced.
fs::path sheet_with(const std::string& sheet, const std::vector<std::pair<int, std::string>>& cells,
                    const std::string& name) {
  std::ifstream in(sheet);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const auto& [row, value] : cells) {
    // The example rows hold no quoted field before column E.
    std::string& line = lines.at(row - 1);
    std::size_t at = 0;
    for (int comma = 0; comma < 4; ++comma) at = line.find(',', at) + 1;
    const std::size_t end = line.find(',', at);
    line.replace(at, end - at, value);
  }
  const fs::path path = fs::path(::testing::TempDir()) / name;
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << '\n';
  return path;
}

struct ProvenanceCase {
  const char* sheet;
  const char* practice;
  const char* device;
  const char* command;  // how the command starts
  const char* cells;    // each source's cells, "|" between sources
};

// A few commands of every section of the three examples. Value pairs name both cells, the VoIP
// section's outbound proxy its comment row and the next row (the comment-next-line rule), the ACL
// section's two ranges their own rows, and one trust-domain value its two commands.
const ProvenanceCase kProvenance[] = {
    {"best-practice-v4", "V4", "AX7501", "cfg wan edit --Name ETHWAN",
     "E4 F4|E5|E6 F6|E7 F7|E8|E9|E10|E11|E12"},
    {"best-practice-v4", "V4", "AX7501", "cfg wan add --Name IPTV",
     "E25 F25|E26|E27 F27|E28 F28|E29|E30|E31|E32|E33|E34"},
    {"best-practice-v4", "V4", "AX7501", "cfg lan edit --Name Default --EnableDHCP",
     "E51|E52|E53|E54"},
    {"best-practice-v4", "V4", "AX7501", "cfg lanadv edit", "E55"},
    {"best-practice-v4", "V4", "AX7501", "cfg wmm edit", "E62"},
    {"best-practice-v4", "V4", "AX7501", "cfg firewall edit", "E74|E75"},
    {"best-practice-v4", "V4", "AX7501", "cfg sip_sp edit",
     "E77|E78|E79|E80|E81|E82|E83|E84|E85|E87 E88"},
    {"best-practice-v4", "V4", "AX7501", "cfg sp_mgmt_srv edit --Index 8 ", "E98"},
    {"best-practice-v4", "V4", "AX7501", "cfg sp_trust_domain add --IPAddressPrefix 198.51",
     "E99 F99"},
    {"best-practice-v4", "V4", "AX7501", "cfg sp_trust_domain add --IPAddressPrefix 203.0",
     "E99 F99"},
    {"best-practice-v4", "V4", "AX7501", "cfg mgmt_srv edit --Index 1 ", "E101"},
    {"best-practice-v4", "V4", "AX7501", "cfg mgmt_srv edit --Index 7 ", "E107"},
    {"best-practice-v4", "V4", "AX7501", "cfg tr69 edit",
     "E108|E109|E110|E111 F111|E112|E113 F113"},
    {"best-practice-v3", "V3", "EX5601-T0", "cfg wan add --Name BRIDGE",
     "E28 F28|E29|E30 F30|E31 F31|E32|E33|E34"},
    {"best-practice-v3", "V3", "EX5601-T0", "cfg sip_sp edit",
     "E66|E67|E69|E70|E71|E72|E73|E74 E75|E76"},
    {"best-practice-v3", "V3", "EX5601-T0", "cfg sp_mgmt_srv edit --Index 1 ", "E80"},
    {"best-practice-v3", "V3", "EX5601-T0", "cfg mgmt_srv edit --Index 1 ", "E90"},
    {"best-practice-v3", "V3", "EX5601-T0", "cfg tr69 edit", "E97|E98|E99|E100 F100|E101"},
    {"wx5600-v3", "V3", "WX5600", "cfg lan edit --Name Default", "E44"},
    {"wx5600-v3", "V3", "WX5600", "cfg wlan edit --Band 5GHz", "E58|E59|E61"},
    // The WX 5600 has fewer management services: its third is the sheet's Telnet row.
    {"wx5600-v3", "V3", "WX5600", "cfg mgmt_srv edit --Index 3 ", "E93"},
};

TEST(CheckSheet, NamesTheCellsOfEveryCommandOfTheExamples) {
  std::map<std::string, json> reports;
  for (const ProvenanceCase& c : kProvenance) {
    SCOPED_TRACE(std::string(c.sheet) + ": " + c.command);
    auto [it, fresh] = reports.try_emplace(c.sheet);
    if (fresh) it->second = check_json(example(c.sheet), c.practice, c.device);
    const json* command = command_starting(it->second, c.command);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(cells_of((*command)["sources"]), c.cells);
  }
  // Labels are the row's first text of A to C.
  const json* proxy = command_starting(reports["best-practice-v3"], "cfg sip_sp edit");
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ((*proxy)["sources"][7]["label"], "Outbound proxy");
  EXPECT_EQ((*proxy)["sources"][0]["label"], "VoIP");
}

TEST(CheckSheet, VoipRowWithoutColumnENamesItsColumnC) {
  const fs::path sheet = sheet_with(example("best-practice-v3"), {{70, ""}}, "c-fallback.csv");
  // C70 holds the hint "port": no router takes it for a port number.
  const json report = check_json(sheet.string(), "V3", "EX5601-T0", 8);
  fs::remove(sheet);
  const json* voip = command_starting(report, "cfg sip_sp edit");
  ASSERT_NE(voip, nullptr);
  EXPECT_EQ(cells_of((*voip)["sources"]), "E66|E67|E69|C70|E71|E72|E73|E74 E75|E76");
  ASSERT_EQ(report["problems"].size(), 1u) << report["problems"].dump(2);
  EXPECT_THAT(report["problems"][0]["answer"].get<std::string>(),
              StartsWith("Operation failed: wrong kind of value \"port\" for --ProxyServerPort"));
}

// One bad cell of each kind: each finding names exactly its own cell.
TEST(CheckSheet, EachProblemAndWarningNamesItsCell) {
  const std::string sheet = std::string(CPE_TEST_FIXTURES) + "/sheets/bad-cells-v4.csv";
  const json report = check_json(sheet, "V4", "AX7501", 8);
  ASSERT_EQ(report["problems"].size(), 2u) << report["problems"].dump(2);
  EXPECT_THAT(report["problems"][0]["text"].get<std::string>(),
              StartsWith(std::string(kOptionInsideValueStart) + "cfg wlan edit --Band 2.4GHz "));
  EXPECT_EQ(cells_of(report["problems"][0]["sources"]), "E67");
  EXPECT_THAT(
      report["problems"][1]["text"].get<std::string>(),
      StartsWith(std::string(kUnsafeCharacterStart) + "cfg sip_sp edit --Index 1 --ProfName SIP;"));
  EXPECT_EQ(cells_of(report["problems"][1]["sources"]), "E77");
  const json& warnings = report["warnings"];
  const auto wifi = std::find_if(warnings.begin(), warnings.end(), [](const json& w) {
    return w["text"] == "WARNING: Unexpected input to 5GHz Enable";
  });
  ASSERT_NE(wifi, warnings.end()) << warnings.dump(2);
  EXPECT_EQ(cells_of((*wifi)["sources"]), "E68");
  EXPECT_EQ(report["totals"]["problems"], 2);
  // The refused commands keep their place among the commands, with every cell they hold.
  const json* refused = command_starting(report, std::string(kUnsafeCharacterStart) + "cfg sip_sp");
  ASSERT_NE(refused, nullptr);
  EXPECT_TRUE((*refused)["command"].is_null());
  EXPECT_EQ(cells_of((*refused)["sources"]), "E77|E78|E79|E80|E81|E82|E83|E84|E85|E87 E88");
}

// The document is written as it is made, laid out as one whole document dumped with two blanks of
// indent and \u escapes: read back and dumped whole, every byte is the same. The sheets hold
// refused commands, warnings, answers not accepted, and text outside ASCII (a 4-byte character
// and a C1 control among them).
TEST(CheckSheet, TheJsonDocumentHasTheLayoutOfAWholeDump) {
  const fs::path accents = sheet_with(
      example("best-practice-v4"), {{67, "Gerät – Büro \xf0\x9f\x98\x80 \xc2\x9b"}}, "accents.csv");
  const std::vector<std::pair<std::string, std::string>> sheets = {
      {example("best-practice-v4"), "V4"},
      {example("best-practice-v3"), "V4"},
      {std::string(CPE_TEST_FIXTURES) + "/sheets/bad-cells-v4.csv", "V4"},
      {accents.string(), "V4"},
  };
  for (const auto& [sheet, practice] : sheets) {
    const testing::RunResult run = check(sheet, practice, "AX7501", "json");
    ASSERT_FALSE(run.out.empty()) << sheet;
    const nlohmann::ordered_json whole = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(run.out, whole.dump(2, ' ', true) + "\n") << sheet;
    EXPECT_FALSE(whole["sections"].empty()) << sheet;
  }
  fs::remove(accents);
}

// The text form, rebuilt from the JSON form: the same commands, cells, findings and totals.
std::vector<std::string> text_from_json(const json& report) {
  std::vector<std::string> lines;
  const auto trimmed = [](std::string shown) {
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    return shown;
  };
  // A command the model did not accept has its answer on the line below it.
  const auto with_sources = [&](const std::string& text, const json& sources,
                                const json& answer = nullptr, const json& culprit = nullptr) {
    // A warning may hold a line break of its own: the text form shows it as two lines.
    std::istringstream text_lines("  " + trimmed(text));
    for (std::string line; std::getline(text_lines, line);) lines.push_back(line);
    if (!answer.is_null()) lines.push_back("    -> " + trimmed(answer.get<std::string>()));
    for (const json& source : sources) {
      std::string cells = cells_of(json::array({source}));
      const std::string label = source["label"].get<std::string>();
      lines.push_back("      " + cells + (label.empty() ? "" : "  " + label));
      // The cell the model refused the value of comes first, and says so.
      if (&source == &sources.front() && !culprit.is_null()) {
        EXPECT_EQ(culprit, source["cells"][0]);
        lines.back() += " (refused value)";
      }
    }
  };
  for (const json& section : report["sections"]) {
    lines.push_back(section["title"]);
    for (const json& command : section["commands"]) {
      with_sources(command["command"].is_null() ? command["refused"] : command["command"],
                   command["sources"]);
    }
  }
  lines.emplace_back();
  lines.push_back("Problems: " + std::to_string(report["problems"].size()));
  for (const json& p : report["problems"]) {
    with_sources(p["text"], p["sources"], p["answer"], p["culprit"]);
  }
  if (!report["problems"].empty() && report["other_template_clean"].get<bool>()) {
    const bool v4 = report["practice"] == "Best Practice V4";
    lines.push_back(std::string("The sheet reads without problems as Best Practice V") +
                    (v4 ? "3" : "4") + "; " + report["practice"].get<std::string>() +
                    " was chosen.");
  }
  lines.push_back("Warnings: " + std::to_string(report["warnings"].size()));
  for (const json& w : report["warnings"]) {
    with_sources(w["text"], w["sources"], w["answer"], w.value("culprit", json()));
  }
  lines.push_back("Not accepted by the built-in router model: " +
                  std::to_string(report["not_accepted"].size()));
  for (const json& n : report["not_accepted"]) {
    with_sources(n["command"], n["sources"], n["answer"], n["culprit"]);
  }
  return lines;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CheckSheet, TextAndJsonFormsSayTheSame) {
  const struct {
    std::string sheet;
    const char* practice;
    const char* device;
    int status;
  } cases[] = {
      {example("best-practice-v4"), "V4", "AX7501", 0},
      {example("best-practice-v3"), "V3", "EX5601-T0", 0},
      {example("wx5600-v3"), "V3", "WX5600", 0},
      {std::string(CPE_TEST_FIXTURES) + "/sheets/bad-cells-v4.csv", "V4", "AX7501", 8},
      // The wrong template: commands the model does not accept, for certain and on a doubt.
      {example("best-practice-v3"), "V4", "AX7501", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet + " " + c.practice);
    const testing::RunResult text = check(c.sheet, c.practice, c.device);
    EXPECT_EQ(text.exit_code, c.status);
    const json report = check_json(c.sheet, c.practice, c.device, c.status);
    EXPECT_EQ(report["practice"],
              c.practice == std::string("V4") ? "Best Practice V4" : "Best Practice V3");
    std::vector<std::string> lines = lines_of(text.out);
    ASSERT_FALSE(lines.empty());
    const std::string totals = lines.back();
    lines.pop_back();
    // Line by line: a report runs to hundreds of lines.
    const std::vector<std::string> expected = text_from_json(report);
    for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
      ASSERT_EQ(i < lines.size() ? lines[i] : "(none)",
                i < expected.size() ? expected[i] : "(none)")
          << "line " << i + 1;
    }
    const json& t = report["totals"];
    EXPECT_THAT(totals, StartsWith("Totals: " + std::to_string(t["commands"].get<int>()) +
                                   " commands, " + std::to_string(t["problems"].get<int>())));
    int commands = 0;
    for (const json& section : report["sections"]) commands += section["commands"].size();
    EXPECT_EQ(t["commands"], commands);
  }
}

// The JSON form may be printed on a terminal too: a C1 control from a cell (U+009B, a CSI) is
// written as an escape, and the text it stands for reads back the same.
TEST(CheckSheet, JsonFormIsAsciiAndReadsBackTheCells) {
  const fs::path sheet =
      sheet_with(example("best-practice-v4"), {{80, "sip\u009b2J\u00fcber.example"}}, "c1.csv");
  const testing::RunResult run = check(sheet.string(), "V4", "AX7501", "json");
  fs::remove(sheet);
  EXPECT_TRUE(std::all_of(run.out.begin(), run.out.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  })) << "a byte outside ASCII reached the output";
  const json report = json::parse(run.out);
  // A control character is refused as unsafe; its line keeps the text as the sheet has it.
  const json* voip =
      command_starting(report, std::string(kUnsafeCharacterStart) + "cfg sip_sp edit");
  ASSERT_NE(voip, nullptr) << run.out;
  EXPECT_THAT((*voip)["refused"].get<std::string>(),
              HasSubstr("--ProxyServer sip\u009b2J\u00fcber.example "));
}

TEST(CheckSheet, BadArgumentsAndMissingSheets) {
  EXPECT_EQ(check(example("best-practice-v4"), "V5", "AX7501").exit_code, 2);
  EXPECT_EQ(check(example("best-practice-v4"), "V4", "AX7500").exit_code, 2);
  const fs::path empty = fs::path(::testing::TempDir()) / "empty.csv";
  std::ofstream(empty) << "";
  EXPECT_EQ(check(empty.string(), "V4", "AX7501").exit_code, 4);
  fs::remove(empty);
}

// A FIFO held `check` and `preview` for ever, /dev/zero would have filled the memory: what is not
// a regular file is refused at once, as a sheet and as preview's dump.
TEST(CheckSheet, WhatIsNoRegularFileIsRefusedAtOnce) {
  const fs::path fifo = fs::path(::testing::TempDir()) / "sheet-pipe.csv";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& sheet : {fifo.string(), std::string("/dev/zero")}) {
    const testing::RunResult checked = check(sheet, "V4", "AX7501");
    EXPECT_EQ(checked.exit_code, 2) << sheet;
    // Refused before the run starts, as every bad input is.
    const std::string err = ::testing::TempDir() + "preview-not-regular.err";
    const testing::RunResult previewed = testing::run_program(
        {CPE_CONFIGURE, "preview", "--practice", "V4", "--device", "AX7501", "--sheet", sheet}, {},
        std::chrono::seconds(30), err);
    EXPECT_EQ(previewed.exit_code, 2) << sheet;
    EXPECT_EQ(previewed.out, "") << sheet;
    EXPECT_THAT(testing::read_whole_file(err),
                HasSubstr("cpe-configure preview: the sheet file is not a regular file: " + sheet));
  }
  const testing::RunResult dump = testing::run_program(
      {CPE_CONFIGURE, "preview", "--practice", "V4", "--device", "AX7501", "--sheet",
       example("best-practice-v4"), "--romd", "/dev/zero", "--save", "unused.json"});
  EXPECT_EQ(dump.exit_code, 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  fs::remove(fifo);
}

// preview --explain puts the cells under the live lines only; the panes stay exact.
TEST(PreviewExplain, CellsUnderCommandsRefusalsAndWarnings) {
  const std::string sheet = std::string(CPE_TEST_FIXTURES) + "/sheets/bad-cells-v4.csv";
  const auto preview = [&](std::vector<std::string> extra) {
    std::vector<std::string> argv = {CPE_CONFIGURE, "preview", "--practice", "V4",
                                     "--device",    "AX7501",  "--sheet",    sheet};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return testing::run_program(argv);
  };
  const testing::RunResult explained = preview({"--explain"});
  const std::vector<std::string> lines = lines_of(explained.out);
  const auto after = [&lines](const std::string& start) {
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.starts_with(start); });
    return at == lines.end() || at + 1 == lines.end() ? std::string("(none)") : *(at + 1);
  };
  EXPECT_EQ(after("cfg wan edit --Name ETHWAN"), "      E4 F4  Broadband WAN");
  EXPECT_EQ(after("cfg lanadv edit"), "      E55  UPnP");
  EXPECT_EQ(after(std::string("! ") + std::string(kUnsafeCharacterStart) + "cfg sip_sp"),
            "      E77  VoIP");
  EXPECT_EQ(after(std::string("! ") + std::string(kOptionInsideValueStart) + "cfg wlan"),
            "      E67  Max clients");
  EXPECT_EQ(after("! WARNING: Unexpected input to 5GHz Enable"), "      E68  WiFi 5 GHz");

  // Without --explain the same run shows no cell line, and the --print forms are the same with it.
  const testing::RunResult plain = preview({});
  EXPECT_EQ(plain.exit_code, explained.exit_code);
  std::string without_cells;
  for (const std::string& line : lines) {
    if (!line.starts_with("      ")) without_cells += line + '\n';
  }
  EXPECT_EQ(without_cells, plain.out);
  // --explain does not go with --print: a bad argument, refused before the run.
  for (const char* print : {"commands", "log", "message"}) {
    const testing::RunResult both = preview({"--explain", "--print", print});
    EXPECT_EQ(both.exit_code, 2) << print;
    EXPECT_EQ(both.out, "") << print;
  }
}

}  // namespace
}  // namespace cpe

namespace cpe {
namespace {

// A cell's right-to-left override or zero-width space must not make a line of the check or the
// preview read as something else; the --print forms keep the exact text.
TEST(CheckSheet, FormatCharactersFromCellsArePrintedEscaped) {
  const fs::path sheet =
      sheet_with(example("best-practice-v4"), {{82, "Example\u202eNet\u200b-SIP"}}, "bidi.csv");
  const std::string args = "--practice V4 --device AX7501 --sheet " + sheet.string();
  const testing::RunResult checked = check(sheet.string(), "V4", "AX7501");
  const testing::RunResult preview =
      testing::run_program({"/bin/sh", "-c", std::string(CPE_CONFIGURE) + " preview " + args});
  const testing::RunResult printed = testing::run_program(
      {"/bin/sh", "-c", std::string(CPE_CONFIGURE) + " preview --print commands " + args});
  fs::remove(sheet);
  for (const testing::RunResult* run : {&checked, &preview}) {
    EXPECT_THAT(run->out, HasSubstr("--UserAgentDomain Example\\u202eNet\\u200b-SIP")) << run->out;
    EXPECT_EQ(run->out.find("\u202e"), std::string::npos);
    EXPECT_EQ(run->out.find("\u200b"), std::string::npos);
  }
  EXPECT_THAT(printed.out, HasSubstr("--UserAgentDomain Example\u202eNet\u200b-SIP"));
}

}  // namespace
}  // namespace cpe

namespace cpe {
namespace {

// Values whose fate a technician would not expect are warnings with their cells; they stop
// nothing, and the commands stay as they are.
TEST(CheckSheet, ValueFatesAreWarningsWithTheirCells) {
  struct Case {
    std::string sheet;
    const char* practice;
    const char* device;
    int status;
    std::string warning;
    std::string cells;
  };
  const fs::path yes = sheet_with(example("best-practice-v3"), {{72, "yes"}}, "fate-yes.csv");
  const fs::path lan =
      sheet_with(example("best-practice-v4"), {{51, "; reboot"}, {52, "Standard"}}, "fate-lan.csv");
  const std::vector<Case> cases = {
      {lan.string(), "V4", "AX7501", 0, R"(E51: "; reboot" gave no command)", "E51"},
      {lan.string(), "V4", "AX7501", 0, R"(E52: "Standard" gave no command)", "E52"},
      {yes.string(), "V3", "EX5601-T0", 0,
       R"(E72: "yes" gives --Rfc3262Support 0 (only "true" turns it on))", "E72"},
      {std::string(CPE_TEST_FIXTURES) + "/sheets/bad-cells-v4.csv", "V4", "AX7501", 8,
       R"(E68: "perhaps" gave no command)", "E68"},
  };
  for (const Case& c : cases) {
    const json report = check_json(c.sheet, c.practice, c.device, c.status);
    const json& warnings = report["warnings"];
    const auto found = std::find_if(warnings.begin(), warnings.end(),
                                    [&](const json& w) { return w["text"] == c.warning; });
    ASSERT_NE(found, warnings.end()) << warnings.dump(2);
    EXPECT_EQ(cells_of((*found)["sources"]), c.cells);
  }
  fs::remove(lan);
  const json report = check_json(yes.string(), "V3", "EX5601-T0", 0);
  fs::remove(yes);
  EXPECT_NE(command_starting(report, "cfg sip_sp edit"), nullptr);
  EXPECT_NE((*command_starting(report, "cfg sip_sp edit"))["command"].get<std::string>().find(
                "--Rfc3262Support 0"),
            std::string::npos)
      << "the command stays as the translator gives it";
}

}  // namespace
}  // namespace cpe
