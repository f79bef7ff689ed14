// What `cpe-configure check` and the window's "Check Sheet" show of a sheet check: per section
// each command with the cells it came from, then every problem, translator warning and answer the
// router model did not accept with its cells, then the totals; as text lines or as one JSON
// document with the same content.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/explanation.h"
#include "run/sheet_check.h"

namespace cpe {

struct CheckReport {
  std::vector<std::string> commands;  // section titles, commands, their cells
  // problems (and the template line), warnings, not accepted, totals
  std::vector<std::string> findings;
};

// Per source {"cells": ["E67", ...], "label": ...}, as the JSON forms give the cells of a finding.
nlohmann::ordered_json sources_json(const std::vector<ValueSource>& sources);

// The cell of the value the model refused ("E67"), or null where no one cell brought it: the
// first of `sources` when `refused_value_first`.
nlohmann::ordered_json culprit_json(const std::vector<ValueSource>& sources,
                                    bool refused_value_first);

// Takes one line of the text report (without its line break).
using ReportLineSink = std::function<void(std::string_view line)>;

// The text report's lines handed over one at a time as they are made, so the report is never
// held whole: the commands part (section titles, commands, their cells), then the findings.
void write_check_report_commands(const RunExplanation& explanation, const ReportLineSink& line);
void write_check_report_findings(const RunExplanation& explanation, const SheetCheck& check,
                                 const ReportLineSink& line);

// Both parts collected, for the window, which shows each line in a pane.
CheckReport check_report(const RunExplanation& explanation, const SheetCheck& check);

// The same as one JSON document (with a final line break), written to `out` as it is made: one
// entry of a list (a command, a problem, a warning, an answer not accepted) is held at a time.
void write_check_report_json(std::ostream& out, const RunExplanation& explanation,
                             const SheetCheck& check, const std::string& practice,
                             const std::string& device);

}  // namespace cpe
