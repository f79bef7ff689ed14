#include "run/sheet_check.h"

#include <exception>
#include <sstream>

#include "core/layouts.h"
#include "core/run_state.h"
#include "run/device_ops.h"
#include "run/section_sequence.h"

namespace cpe {
namespace {

// Keeps the message-pane lines that are problems of the sheet; answers nothing yes.
class ProblemLines : public Operator {
 public:
  void insert_message(Pane pane, const std::string& text) override {
    if (pane == Pane::message && (text.starts_with("REFUSED (") || text == kIndexErrorWarning)) {
      lines.push_back(text);
    }
  }
  bool is_checked_usergroup() override { return false; }
  std::string get_save_path() override { return {}; }
  void progress(int, int, const std::string&) override {}
  bool go_on_despite_sheet_problems(const std::string&) override { return false; }

  std::vector<std::string> lines;
};

class NoPause : public Pacer {
 public:
  void pause(std::chrono::milliseconds) override {}
};

bool has_text(const std::string& cell) {
  return cell.find_first_not_of(" \t\r\n") != std::string::npos;
}

}  // namespace

bool holds_customer_values(const Grid& grid, const LayoutMap& layout) {
  for (const auto& [prefix, rows] : layout) {
    if (has_text(cell_text(grid, rows.start, kColumnE))) return true;
    for (int row = rows.start; row < rows.end; ++row) {
      if (has_text(cell_text(grid, row, kColumnE))) return true;
    }
  }
  return false;
}

SheetCheck check_sheet(const RunInputs& inputs, const Grid& grid, const RouterModelFn& router_model,
                       const RunOptions& options) {
  SheetCheck check;
  RunState state;
  std::ostringstream console;
  state.set_console(&console);
  state.acs.parking_space_acs_url = options.parking_space_acs_url;
  choose_layout(inputs.practice, inputs.boxes, state);

  const std::unique_ptr<Device> model = router_model(inputs.boxes);
  ProblemLines lines;
  NoPause pacer;
  DeviceContext ctx{*model, lines, pacer, console};
  try {
    nuke(ctx);
    configure_sections(inputs, grid, state, ctx);
  } catch (const std::exception& e) {
    // The real run would stop here, with the router cleared and half configured.
    lines.lines.push_back(std::string("WARNING: the configuration would stop early: ") + e.what());
    ++check.problems;
  }
  check.problems += ctx.problems.refused + ctx.problems.index_errors;
  check.lines = std::move(lines.lines);
  if (!holds_customer_values(grid, state.traversal_dict)) {
    check.lines.emplace_back(kNoValuesWarning);
    ++check.problems;
  }
  return check;
}

}  // namespace cpe
