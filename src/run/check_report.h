// What `cpe-configure check` and the window's "Check Sheet" show of a sheet check: per section
// each command with the cells it came from, then every problem, translator warning and answer the
// router model did not accept with its cells, then the totals; as text lines or as one JSON
// document with the same content.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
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

CheckReport check_report(const RunExplanation& explanation, const SheetCheck& check);

// The same as one JSON document (with a final line break).
std::string check_report_json(const RunExplanation& explanation, const SheetCheck& check,
                              const std::string& practice, const std::string& device);

}  // namespace cpe
