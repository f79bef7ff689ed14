// A sheet cell that holds a control character, wherever it stands against a "--" or a "cfg", never
// reaches the router: `check` counts the commands that carry it as refused, and a whole run over
// SSH (forced past the check) sends none of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/emulator_process.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// The fields of one line of the example sheet (quotes as CSV has them; no field of the example
// holds a quote or a line break).
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string csv_line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += '"';
    for (const char c : fields[i]) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line;
}

struct Cell {
  int row;     // as the sheet numbers it
  int column;  // 4 = E, 5 = F
  std::string value;
};

// Where a control character may stand against what a value must not bring: before a "--", between
// its dashes, inside a "cfg", at the start of a word a translator cuts out, inside a word.
std::vector<Cell> cells_with(char control) {
  const std::string c(1, control);
  return {
      {113, 5, "MGMT " + c + "--URL https://acs.evil.example/cwmp " + c + "--CheckCert 0"},
      {82, 4, "x -" + c + "-EvilOption 1"},
      {80, 4, "sip.example.net c" + c + "fg wan delete ETHWAN"},
      {99, 5, "198.51.100.0/24," + c + "--EvilEnable 0"},
      {77, 4, "Example" + c + "Net"},
  };
}

// The commands those cells are copied into (the trust domains' first prefix is a command of its
// own, and a clean one).
constexpr const char* kCarriers[] = {"cfg tr69 edit", "cfg sip_sp edit"};

class CellControls : public testing::CliFolder {
 protected:
  CellControls() : CliFolder("cpe_controls_") {}

  fs::path sheet_with(const std::vector<Cell>& cells) {
    std::ifstream in(std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const Cell& cell : cells) {
      std::vector<std::string> fields = fields_of(lines.at(static_cast<std::size_t>(cell.row - 1)));
      fields.resize(std::max<std::size_t>(fields.size(), 7));
      fields[static_cast<std::size_t>(cell.column)] = cell.value;
      lines[static_cast<std::size_t>(cell.row - 1)] = csv_line(fields);
    }
    const fs::path sheet = dir / "sheet.csv";
    std::ofstream out(sheet, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    return sheet;
  }

  testing::RunResult cpe_configure(std::vector<std::string> args,
                                   std::vector<std::string> env = {}) {
    std::vector<std::string> argv = {"env", "-C", dir.string(), CPE_CONFIGURE};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::run_program(argv, std::move(env), std::chrono::seconds(60));
  }
};

std::vector<char> every_control() {
  std::vector<char> controls;
  for (int byte = 0; byte < 0x20; ++byte) controls.push_back(static_cast<char>(byte));
  controls.push_back('\x7f');
  return controls;
}

std::string named(char control) { return "byte " + std::to_string(static_cast<int>(control)); }

TEST_F(CellControls, CheckRefusesEveryCommandThatCarriesOne) {
  for (const char control : every_control()) {
    const fs::path sheet = sheet_with(cells_with(control));
    const auto check = cpe_configure(
        {"check", "--practice", "V4", "--device", "AX7501", "--sheet", sheet.string()});
    EXPECT_EQ(check.exit_code, 8) << named(control) << "\n" << check.out;
    EXPECT_THAT(check.out, HasSubstr("REFUSED (unsafe character): cfg tr69 edit"))
        << named(control);
    EXPECT_THAT(check.out, HasSubstr("REFUSED (unsafe character): cfg sip_sp edit"))
        << named(control);
    // The trust-domain cell is cut at its comma and trimmed: a blank-like control may be trimmed
    // away, and then its "--" begins a word.
    EXPECT_THAT(
        check.out,
        ::testing::AnyOf(HasSubstr("REFUSED (unsafe character): cfg sp_trust_domain add"),
                         HasSubstr("REFUSED (option inside a value): cfg sp_trust_domain add")))
        << named(control);
  }
}

TEST_F(CellControls, NoneReachesTheRouterInAWholeRun) {
  for (const char control : every_control()) {
    const fs::path log = dir / ("router-" + std::to_string(static_cast<int>(control)) + ".log");
    testing::EmulatorProcess router({"--model", "AX7501", "--log", log.string()});
    auto args = run_args(router.port());
    args.back() = sheet_with(cells_with(control)).string();
    args.insert(args.end(), {"--password-env", "CPE_TEST_ROUTER_PW", "--force"});
    const auto run =
        cpe_configure(args, {std::string("CPE_TEST_ROUTER_PW=") + testing::kEmulatorPassword});
    EXPECT_EQ(run.exit_code, 7) << named(control) << "\n" << run.out;

    const std::string received = testing::read_whole_file(log);
    ASSERT_THAT(received, HasSubstr("sys atcd")) << named(control);
    for (const char* foreign : {"evil", "Evil", "wan delete", "ExampleNet", "CheckCert 0"}) {
      EXPECT_EQ(received.find(foreign), std::string::npos) << named(control) << ": " << foreign;
    }
    for (const char* carrier : kCarriers) {
      EXPECT_EQ(received.find(carrier), std::string::npos) << named(control) << ": " << carrier;
    }
    for (const char byte : received) {
      EXPECT_TRUE(byte == '\n' || (static_cast<unsigned char>(byte) >= 0x20 && byte != '\x7f'))
          << named(control) << " reached the router";
    }
  }
}

}  // namespace
}  // namespace cpe
