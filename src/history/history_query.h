// `cpe-configure history`: the runs of the history chosen by the technician's filters, newest
// first, as one line each or as their run.json records.
#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/router_address.h"
#include "history/history_store.h"

namespace cpe {

struct HistoryFilter {
  std::string router{};    // an address as written; matches every way of writing that router
  std::string host_key{};  // "SHA256:..."
  std::string sheet{};     // part of the sheet's name (file name, address, id) or its page
  std::string serial{};    // the router's serial number
  std::string state{};     // "untouched", "partly configured" or "configured"
  std::string since{};     // "YYYY-MM-DD" (UTC), the first day
  std::string until{};     // "YYYY-MM-DD" (UTC), the last day
  std::optional<std::size_t> limit{};
};

// Why `filter` cannot be used ("--since: \"2024-13-01\" is not a date YYYY-MM-DD"), or nullopt.
std::optional<std::string> history_filter_problem(const HistoryFilter& filter);

// The days a filter covers, for HistoryStore::runs.
DayRange filter_days(const HistoryFilter& filter);

struct SelectedRuns {
  std::vector<nlohmann::ordered_json> runs;  // newest first
  std::vector<std::string> unreadable;       // run.json records that are not JSON objects
};

// The runs that pass `filter`, newest first (by started_at, then RUN-ID), at most filter.limit.
// `lookup` finds the addresses of a router written as a name (the same identity as host-key
// pins); a name it cannot find matches only itself as written.
SelectedRuns select_runs(const std::vector<StoredRun>& stored, const HistoryFilter& filter,
                         const AddressLookup& lookup);

inline constexpr std::size_t kRunColumnCount = 8;

// The columns of a run as the listing shows them: time (UTC, "YYYY-MM-DD HH:MM"), router:port,
// device, practice, sheet, outcome, router state and RUN-ID, each on one line, "-" for none.
std::array<std::string, kRunColumnCount> run_columns(const nlohmann::ordered_json& run);

// One line per run: time (UTC, "YYYY-MM-DD HH:MM"), router:port, device, practice, sheet,
// outcome, router state and RUN-ID (run_columns), in columns.
std::vector<std::string> run_lines(const std::vector<nlohmann::ordered_json>& runs);

}  // namespace cpe
