#include "run/sheet_check.h"

#include <exception>
#include <sstream>

#include "core/grid.h"
#include "core/layouts.h"
#include "core/run_state.h"
#include "core/run_target.h"
#include "ports/model_refusal.h"
#include "run/device_ops.h"
#include "run/refused_value.h"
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

std::string from_line(const std::vector<ValueSource>& sources, bool refused_value_first) {
  std::string line;
  for (const std::string& source : described_sources(sources, refused_value_first)) {
    line += line.empty() ? "  from " : "; ";
    line += source;
  }
  return line;
}

namespace {

// The check of `grid` for one template version, without its lines and without a look at the
// other version.
SheetCheck checked(const RunInputs& inputs, const Grid& grid, const RouterModelFn& router_model,
                   const RunOptions& options, RunExplanation& explanation) {
  SheetCheck check;
  RunState state;
  std::ostringstream console;
  state.set_console(&console);
  state.acs.parking_space_acs_url = options.parking_space_acs_url;
  choose_layout(inputs.target, state);

  const std::unique_ptr<Device> model = router_model(*inputs.target.device);
  SilentOperator silent;
  NoPause pacer;
  DeviceContext ctx{*model, silent, pacer, console};
  ctx.explain = &explanation;
  explanation.want_value_fates(true);
  std::string failure;
  try {
    nuke(ctx);
    configure_sections(inputs, grid, state, ctx);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  const std::size_t notes = explanation.notes().size();
  for (std::size_t i = 0; i < notes; ++i) {
    const NoteKind kind = explanation.note_kind(i);
    if (kind == NoteKind::refused || kind == NoteKind::index_error) {
      const ExplainedNote note = explanation.notes()[i];
      check.items.push_back({note.text,
                             note.sources,
                             {},
                             note.kind == NoteKind::refused ? "refused" : "index_error",
                             note.command,
                             note.reason});
      ++check.problems;
    } else if (kind == NoteKind::value_fate) {
      ++check.value_fates;
    } else if (kind == NoteKind::not_accepted) {
      if (model_refusal(explanation.note_answer(i)) == ModelRefusal::certain) {
        const ExplainedNote note = explanation.notes()[i];
        check.items.push_back({note.command,
                               note.sources,
                               note.answer,
                               "not_accepted",
                               note.command,
                               {},
                               note.refused_value_first});
        ++check.problems;
      } else {
        // Held once, in the explanation: a sheet may give millions of them.
        check.doubts.push_back(i);
      }
    }
  }
  if (!failure.empty()) {
    // The real run would stop here, with the router cleared and half configured.
    check.items.push_back(
        {"WARNING: the configuration would stop early: " + failure, {}, {}, "stopped_early", {}});
    ++check.problems;
  }
  if (!holds_customer_values(grid, state.traversal_dict)) {
    check.items.push_back({std::string(kNoValuesWarning), {}, {}, "no_values", {}});
    ++check.problems;
  }
  return check;
}

}  // namespace

SheetCheck check_sheet(const RunInputs& inputs, const Grid& grid, const RouterModelFn& router_model,
                       const RunOptions& options, RunExplanation* explain) {
  RunExplanation own;
  SheetCheck check =
      checked(inputs, grid, router_model, options, explain != nullptr ? *explain : own);
  if (explain == nullptr) check.doubts.clear();  // they would name notes nobody keeps
  // The wrong template is the commonest slip: a sheet that reads cleanly as the other version
  // most likely is one.
  RunInputs other = inputs;
  other.target.practice = other_practice(inputs.target.practice);
  {
    RunExplanation scratch;
    try {
      const SheetCheck as_other = checked(other, grid, router_model, options, scratch);
      check.other_template_clean = as_other.problems == 0 && as_other.value_fates == 0;
    } catch (const std::exception&) {
      // A sheet the other version cannot even be read with does not read cleanly as it.
      check.other_template_clean = false;
    }
  }
  if (check.problems > 0 && check.other_template_clean) {
    check.template_line = "The sheet reads without problems as " +
                          std::string(practice_name(other.target.practice)) + "; " +
                          std::string(practice_name(inputs.target.practice)) + " was chosen.";
  }
  for (const SheetProblem& item : check.items) {
    check.lines.push_back(item.text);
    if (!item.answer.empty()) check.lines.push_back(answer_line(item.answer));
    if (const std::string from = from_line(item.sources, item.refused_value_first); !from.empty()) {
      check.lines.push_back(from);
    }
  }
  if (!check.template_line.empty()) check.lines.push_back(check.template_line);
  return check;
}

}  // namespace cpe
