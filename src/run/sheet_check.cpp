#include "run/sheet_check.h"

#include <exception>
#include <sstream>

#include "core/layouts.h"
#include "core/run_state.h"
#include "ports/model_refusal.h"
#include "run/device_ops.h"
#include "run/section_sequence.h"
#include "run/silent_operator.h"

namespace cpe {
namespace {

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

std::string answer_line(std::string_view answer) {
  while (answer.ends_with('\n') || answer.ends_with('\r')) answer.remove_suffix(1);
  return "  -> " + std::string(answer);
}

std::string from_line(const std::vector<ValueSource>& sources) {
  std::string line;
  for (const ValueSource& source : sources) {
    line += line.empty() ? "  from " : "; ";
    line += describe(source);
  }
  return line;
}

SheetCheck check_sheet(const RunInputs& inputs, const Grid& grid, const RouterModelFn& router_model,
                       const RunOptions& options, RunExplanation* explain) {
  SheetCheck check;
  RunExplanation own;
  RunExplanation& explanation = explain != nullptr ? *explain : own;
  RunState state;
  std::ostringstream console;
  state.set_console(&console);
  state.acs.parking_space_acs_url = options.parking_space_acs_url;
  choose_layout(inputs.practice, inputs.boxes, state);

  const std::unique_ptr<Device> model = router_model(inputs.boxes);
  SilentOperator silent;
  NoPause pacer;
  DeviceContext ctx{*model, silent, pacer, console};
  ctx.explain = &explanation;
  std::string failure;
  try {
    nuke(ctx);
    configure_sections(inputs, grid, state, ctx);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  for (const ExplainedNote& note : explanation.notes()) {
    if (note.kind == NoteKind::refused || note.kind == NoteKind::index_error) {
      check.items.push_back({note.text, note.sources, {}});
      ++check.problems;
    } else if (note.kind == NoteKind::not_accepted) {
      SheetProblem refused{note.command, note.sources, note.answer};
      if (model_refusal(note.answer) == ModelRefusal::certain) {
        check.items.push_back(std::move(refused));
        ++check.problems;
      } else {
        check.doubts.push_back(std::move(refused));
      }
    }
  }
  if (!failure.empty()) {
    // The real run would stop here, with the router cleared and half configured.
    check.items.push_back({"WARNING: the configuration would stop early: " + failure, {}, {}});
    ++check.problems;
  }
  if (!holds_customer_values(grid, state.traversal_dict)) {
    check.items.push_back({std::string(kNoValuesWarning), {}, {}});
    ++check.problems;
  }
  for (const SheetProblem& item : check.items) {
    check.lines.push_back(item.text);
    if (!item.answer.empty()) check.lines.push_back(answer_line(item.answer));
    if (const std::string from = from_line(item.sources); !from.empty()) {
      check.lines.push_back(from);
    }
  }
  return check;
}

}  // namespace cpe
