// The check of a sheet before a router is cleared: the whole configuration, run in this process
// against a built-in model of the router, without pacing. Its problems are what the real run would
// not send or the router would certainly not take as the sheet says: refused commands, commands
// the model refuses for a reason every router has (ports/model_refusal.h), section texts cut short
// by an index error, and a sheet that holds no customer value at all for the chosen layout. What
// the model only doubts is a warning. Nothing reaches the operator or the real router; the front
// end decides what to do with the result.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/grid_rows.h"
#include "run/configuration_run.h"

namespace cpe {

inline constexpr std::string_view kNoValuesWarning =
    "WARNING: the sheet holds no customer values for this layout";

struct SheetProblem {
  std::string text;  // its message-pane line; for a command the model refused, the command
  std::vector<ValueSource> sources;
  std::string answer;  // the model's answer to the command it refused; empty for the others
  // "refused", "not_accepted", "index_error", "stopped_early" or "no_values".
  std::string kind;
  std::string command;      // the command it concerns, as the sheet has it; empty for none
  std::string reason = {};  // refused: why, in words (refusal_reason)
  // The first of `sources` brought the value the model refused (run/refused_value.h).
  bool refused_value_first = false;
};

struct SheetCheck {
  int problems = 0;
  std::vector<SheetProblem> items;  // one per problem, in the run's order
  // The commands the model refused only on a doubt, in the run's order: they stop nothing. Each
  // is the index of its not_accepted note in the explanation check_sheet was given (its command,
  // answer and cells are there); none are listed when it was given none.
  std::vector<std::size_t> doubts;
  // Values that went nowhere or turned around (core/value_fate.h): warnings, in the explanation.
  int value_fates = 0;
  // True when the same sheet and device read as the other template version give neither problems
  // nor value fates.
  bool other_template_clean = false;
  // "The sheet reads without problems as ...; ... was chosen." when the chosen version gives
  // problems and the other is clean; empty otherwise.
  std::string template_line;
  // Each problem's line as the run would show it in the message pane (the REFUSED lines, the
  // index-error warnings, the no-values warning; a refused command and, below it, "  -> " and the
  // model's answer), followed by a line naming the cells it came from ("  from E77  VoIP") where
  // they are known; then the template line, when there is one.
  std::vector<std::string> lines;
};

// "  -> " and `answer` without its final line breaks.
std::string answer_line(std::string_view answer);

// "  from " and the sources, "; " between them, the first marked " (refused value)" when
// `refused_value_first`; empty for none.
std::string from_line(const std::vector<ValueSource>& sources, bool refused_value_first = false);

// Checks `grid` for `inputs.target` against `router_model(*inputs.target.device)`, and
// for the other template version to tell whether that one reads cleanly.
// A failure that would end the real run before its end counts as a problem too, with its text.
// `explain`, when given, gets the whole in-memory run's commands and notes.
SheetCheck check_sheet(const RunInputs& inputs, const Grid& grid, const RouterModelFn& router_model,
                       const RunOptions& options, RunExplanation* explain = nullptr);

// True when column E of any row the layout in `layout` reads (each section's rows and its first
// row, which gates it) holds something other than blanks.
bool holds_customer_values(const Grid& grid, const LayoutMap& layout);

}  // namespace cpe
