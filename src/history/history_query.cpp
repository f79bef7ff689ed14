#include "history/history_query.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "core/json_object.h"
#include "core/single_line_text.h"

namespace cpe {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kLookupTimeout = 5;

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string text_of(const Json& run, const char* key) {
  const auto found = run.find(key);
  if (found == run.end()) return "";
  if (found->is_string()) return found->get<std::string>();
  if (found->is_null()) return "";
  return found->dump();
}

bool is_iso_date(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const std::chrono::year_month_day day{std::chrono::year(std::stoi(text.substr(0, 4))),
                                        std::chrono::month(std::stoul(text.substr(5, 2))),
                                        std::chrono::day(std::stoul(text.substr(8, 2)))};
  return day.ok();
}

std::string compact_day(const std::string& iso) {
  return iso.empty() ? "" : iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
}

// The router's addresses, once per way of writing it; empty when it cannot be looked up.
class AddressCache {
 public:
  explicit AddressCache(const AddressLookup& lookup) : lookup_(lookup) {}
  const std::vector<std::string>& of(const std::string& router) {
    const auto found = known_.find(router);
    if (found != known_.end()) return found->second;
    std::vector<std::string> addresses;
    try {
      addresses = router_addresses(router, lookup_, kLookupTimeout);
    } catch (const AddressLookupError&) {
      // Matches only as written.
    }
    return known_.emplace(router, std::move(addresses)).first->second;
  }

 private:
  const AddressLookup& lookup_;
  std::map<std::string, std::vector<std::string>> known_;
};

bool same_router(const std::string& wanted, const std::string& router, AddressCache& cache) {
  if (wanted == router) return true;
  const std::vector<std::string>& a = cache.of(wanted);
  if (a.empty()) return false;
  const std::vector<std::string>& b = cache.of(router);
  return std::any_of(a.begin(), a.end(), [&b](const std::string& address) {
    return std::find(b.begin(), b.end(), address) != b.end();
  });
}

bool passes(const Json& run, const HistoryFilter& filter, AddressCache& cache) {
  if (!filter.router.empty() && !same_router(filter.router, text_of(run, "router"), cache)) {
    return false;
  }
  if (!filter.host_key.empty() && text_of(run, "host_key") != filter.host_key) return false;
  if (!filter.serial.empty() &&
      lower_case(text_of(run, "router_serial")) != lower_case(filter.serial)) {
    return false;
  }
  if (!filter.state.empty() && text_of(run, "router_state") != filter.state) return false;
  if (!filter.sheet.empty()) {
    const std::string wanted = lower_case(filter.sheet);
    const bool named = lower_case(text_of(run, "sheet")).find(wanted) != std::string::npos ||
                       lower_case(text_of(run, "page")).find(wanted) != std::string::npos;
    if (!named) return false;
  }
  const std::string day = text_of(run, "started_at").substr(0, 10);
  if (!filter.since.empty() && day < filter.since) return false;
  if (!filter.until.empty() && day > filter.until) return false;
  return true;
}

}  // namespace

std::optional<std::string> history_filter_problem(const HistoryFilter& filter) {
  if (!filter.state.empty() && filter.state != "untouched" && filter.state != "partly configured" &&
      filter.state != "configured") {
    return "--state: \"" + single_line(filter.state) +
           "\" is not a router state: untouched, \"partly configured\" or configured";
  }
  for (const auto& [option, value] :
       {std::pair{"--since", &filter.since}, std::pair{"--until", &filter.until}}) {
    if (!value->empty() && !is_iso_date(*value)) {
      return std::string(option) + ": \"" + single_line(*value) +
             "\" is not a date YYYY-MM-DD (UTC)";
    }
  }
  if (!filter.since.empty() && !filter.until.empty() && filter.since > filter.until) {
    return "--since " + filter.since + " is after --until " + filter.until;
  }
  if (filter.limit && *filter.limit == 0) return "--limit must be at least 1";
  return std::nullopt;
}

DayRange filter_days(const HistoryFilter& filter) {
  return {compact_day(filter.since), compact_day(filter.until)};
}

SelectedRuns select_runs(const std::vector<StoredRun>& stored, const HistoryFilter& filter,
                         const AddressLookup& lookup) {
  SelectedRuns selected;
  AddressCache cache(lookup);
  for (const StoredRun& run : stored) {
    Json record;
    try {
      record = parse_json_object(run.run_json, JsonErrorDetail::position);
    } catch (const JsonObjectError& e) {
      selected.unreadable.push_back(run.branch + " " + run.run_id + ": run.json is " + e.what());
      continue;
    }
    if (passes(record, filter, cache)) selected.runs.push_back(std::move(record));
  }
  std::stable_sort(selected.runs.begin(), selected.runs.end(), [](const Json& a, const Json& b) {
    const std::string at = text_of(a, "started_at");
    const std::string bt = text_of(b, "started_at");
    if (at != bt) return at > bt;
    return text_of(a, "run_id") > text_of(b, "run_id");
  });
  if (filter.limit && selected.runs.size() > *filter.limit) selected.runs.resize(*filter.limit);
  return selected;
}

std::array<std::string, kRunColumnCount> run_columns(const Json& run) {
  std::string time = text_of(run, "started_at");
  if (time.size() >= 16) time = time.substr(0, 10) + " " + time.substr(11, 5);
  const std::string port = text_of(run, "port");
  std::array<std::string, kRunColumnCount> cells = {
      time,
      text_of(run, "router") + (port.empty() ? "" : ":" + port),
      text_of(run, "device"),
      text_of(run, "practice"),
      text_of(run, "sheet"),
      text_of(run, "outcome"),
      text_of(run, "router_state"),
      text_of(run, "run_id")};
  for (std::string& cell : cells) cell = single_line(cell.empty() ? "-" : cell);
  return cells;
}

std::vector<std::string> run_lines(const std::vector<Json>& runs) {
  std::vector<std::array<std::string, kRunColumnCount>> rows;
  rows.reserve(runs.size());
  for (const Json& run : runs) rows.push_back(run_columns(run));
  std::vector<std::size_t> widths(kRunColumnCount, 0);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace cpe
