#include "fuzz/checks/preview_run_check.h"

#include <cctype>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/command_refusal.h"
#include "core/models.h"
#include "core/utf8.h"
#include "emulator/emulator_device.h"
#include "run/configuration_run.h"
#include "run/device_ops.h"
#include "run/recording_device.h"
#include "sheets/csv_grid.h"
#include "sheets/sheet_errors.h"
#include "sheets/sheet_page.h"

namespace cpe::fuzz {
namespace {

// The one request of a run that is meant for the router's shell: the reboot that nuke leaves
// running in the background. It is a fixed text, never built from the sheet.
constexpr std::string_view kRebootRequest = "sys atcr reboot -f > /dev/null 2>&1 &";

// Not a password anyone uses; the run must not let it out anywhere.
constexpr std::string_view kRouterPassword = "fuzz-Pa55word-7Qx";

class PageSheet : public Sheet {
 public:
  explicit PageSheet(Grid page) : page_(std::move(page)) {}
  void get_sheet_credentials() override {}
  Grid read_sheet_grid(const std::string&, const std::string&) override { return page_; }

 private:
  Grid page_;
};

struct PaneLine {
  Pane pane;
  std::string text;
};

class RecordingOperator : public Operator {
 public:
  explicit RecordingOperator(bool privileges) : privileges_(privileges) {}
  void insert_message(Pane pane, const std::string& text) override {
    lines.push_back({pane, text});
  }
  bool is_checked_usergroup() override { return privileges_; }
  // Cancelled: the dump is fetched and cleaned but not written.
  std::string get_save_path() override { return {}; }
  void progress(int, int, const std::string&) override {}
  bool go_on_despite_sheet_problems(const std::string&) override { return false; }

  std::vector<PaneLine> lines;

 private:
  bool privileges_;
};

class NoPacer : public Pacer {
 public:
  void pause(std::chrono::milliseconds) override {}
};

const char* pane_name(Pane pane) { return pane == Pane::log ? "log pane" : "message pane"; }

std::string shown(std::string_view text) {
  constexpr std::size_t kShown = 200;
  std::string out = "\"" + std::string(text.substr(0, kShown)) + "\"";
  if (text.size() > kShown) out += " (" + std::to_string(text.size()) + " bytes)";
  return out;
}

bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// True where a translator may let a word begin: the cell's start, after white space or any other
// control character (trimmed away or not, or taken for a mark), after a comma (a list the
// translator splits).
bool word_may_begin_after(const std::string& cell, std::size_t at) {
  if (at == 0) return true;
  const char before = cell[at - 1];
  return before == ',' || std::isspace(static_cast<unsigned char>(before)) != 0 ||
         is_control(before);
}

// `page` with every "--" that begins a cell or follows white space, a control character or a comma
// in it turned into "-_", also when control characters stand between its dashes ("-\x1e-"): the
// same sheet, but no cell can bring an option of its own, also not once its translator has split
// and trimmed it or a control character between the dashes has been dropped. The texts keep their
// lengths, and the translators' comparisons, containment tests and digit runs see the same words;
// a "--" inside a word stays.
Grid without_value_options(Grid page) {
  for (auto& row : page) {
    for (std::string& cell : row) {
      for (std::size_t at = 0; at + 1 < cell.size(); ++at) {
        if (cell[at] != '-' || !word_may_begin_after(cell, at)) continue;
        std::size_t second = at + 1;
        while (second < cell.size() && is_control(cell[second])) ++second;
        if (second < cell.size() && cell[second] == '-') cell[second] = '_';
      }
    }
  }
  return page;
}

struct PreviewRun {
  RunResult result;
  std::vector<std::string> requests;
  std::vector<PaneLine> lines;
  std::string console;
};

PreviewRun run_preview(RunChoice choice, const Grid& page) {
  // Every template version with every row of the device table (while the table holds up to four).
  constexpr std::size_t kModels = kDeviceProfiles.size();
  const std::size_t combination = (choice.byte & 0x07U) % (kPractices.size() * kModels);
  RunInputs inputs;
  inputs.target = {.practice = combination / kModels == 0 ? Practice::v4 : Practice::v3,
                   .device = &kDeviceProfiles[combination % kModels]};
  inputs.router_address = "emulator";
  inputs.router_port = "22";
  inputs.router_user = "root";
  inputs.router_password = std::string(kRouterPassword);
  inputs.sheet_address = "fuzz-sheet";
  inputs.sheet_page = "cpe-config";

  EmulatorOptions emulator;
  emulator.model = inputs.target.device;
  emulator.accept_all = (choice.byte & 0x10) != 0;
  if (choice.byte & 0x20) emulator.wan_names = std::vector<std::string>{};

  PreviewRun run;
  const ConnectFn emulator_connect = make_emulator_connect(emulator);
  PageSheet sheet(page);
  RecordingOperator op((choice.byte & 0x08) != 0);
  NoPacer pacer;
  std::ostringstream console;
  RunPorts ports{[&](const std::string& address, const std::string& port, const std::string& user,
                     const std::string& password) -> std::unique_ptr<Device> {
                   return std::make_unique<RecordingDevice>(
                       emulator_connect(address, port, user, password), run.requests);
                 },
                 sheet, op, pacer, console};
  run.result = do_the_dance(inputs, ports);
  run.lines = std::move(op.lines);
  run.console = console.str();
  return run;
}

}  // namespace

RunChoice distinct_run_choice(int index) {
  const int combination = index % 6;
  const int flags = index / 6 % 8;
  return {static_cast<std::uint8_t>(combination | flags << 3)};
}

Finding check_preview_run(RunChoice choice, std::string_view csv) {
  Grid page;
  try {
    page = as_sheet_page(parse_csv(csv));
  } catch (const SheetSourceError&) {
    return std::nullopt;  // the technician is told why the file cannot be read
  }

  PreviewRun run;
  try {
    run = run_preview(choice, page);
  } catch (const std::exception& e) {
    return "do_the_dance threw: " + std::string(e.what());
  }
  const RunResult& result = run.result;
  const std::vector<std::string>& requests = run.requests;

  const bool empty_page = page.empty();
  if (empty_page && result.outcome != RunOutcome::no_data) {
    return "an empty page did not end the run with \"No data found.\"";
  }
  if (!empty_page && result.outcome != RunOutcome::completed &&
      result.outcome != RunOutcome::completed_with_problems) {
    return "the run against the emulator did not complete: " + result.error;
  }

  const bool password_in_sheet = csv.find(kRouterPassword) != std::string_view::npos;
  for (const std::string& request : requests) {
    if (request.empty()) return std::string("an empty exec request");
    // A section is cut at every "cfg ", also inside a value the customer typed.
    if (request.find("cfg ", 1) != std::string::npos) {
      return "exec request holding a second command: " + shown(request);
    }
    if (request != kRebootRequest && has_unsafe_character(request)) {
      return "exec request with a character the router's shell acts on: " + shown(request);
    }
    if (const auto bad = first_invalid_utf8(request)) {
      return "exec request that is not UTF-8 at byte " + std::to_string(*bad) + ": " +
             shown(request);
    }
    if (!password_in_sheet && request.find(kRouterPassword) != std::string::npos) {
      return "the router password was sent as a command";
    }
  }
  for (const PaneLine& line : run.lines) {
    if (const auto bad = first_invalid_utf8(line.text)) {
      return std::string(pane_name(line.pane)) + " line that is not UTF-8 at byte " +
             std::to_string(*bad) + ": " + shown(line.text);
    }
    if (!password_in_sheet && line.text.find(kRouterPassword) != std::string::npos) {
      return std::string("the router password was shown in the ") + pane_name(line.pane);
    }
  }
  if (!password_in_sheet && run.console.find(kRouterPassword) != std::string::npos) {
    return "the router password was written on the console";
  }

  // A request that held an option from a cell would not be sent by the same run of the sheet
  // whose cells cannot hold one: every request must be one that run sends too.
  if (!empty_page) {
    PreviewRun plain;
    try {
      plain = run_preview(choice, without_value_options(page));
    } catch (const std::exception& e) {
      return "do_the_dance threw on the sheet without options in its cells: " +
             std::string(e.what());
    }
    std::unordered_multiset<std::string> sent(plain.requests.begin(), plain.requests.end());
    for (const std::string& request : requests) {
      const auto at = sent.find(request);
      if (at == sent.end()) return "exec request holding an option from a cell: " + shown(request);
      sent.erase(at);
    }
  }
  return std::nullopt;
}

Finding check_preview_run_input(std::string_view input) {
  if (input.empty()) return std::nullopt;
  return check_preview_run({static_cast<std::uint8_t>(input.front())}, input.substr(1));
}

}  // namespace cpe::fuzz
