// `cpe-configure history`: the runs the history holds, newest first, one line each or as their
// run.json records; `history show RUN-ID` one run's record and files; `history push` the
// workstation branches to history_remote by hand.
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/display_stream.h"
#include "core/json_writer.h"
#include "core/single_line_text.h"
#include "history/history_push.h"
#include "history/history_query.h"
#include "history/history_store.h"
#include "wiring/real_services.h"

namespace cpe {
namespace {

constexpr const char* kWho = "cpe-configure history";

int list_runs(const HistoryArgs& args, const Settings& settings, std::ostream& out,
              std::ostream& err) {
  HistoryFilter filter{
      .router = args.router,
      .host_key = args.host_key,
      .sheet = args.sheet,
      .serial = args.serial,
      .state = args.state,
      .since = args.since,
      .until = args.until,
      .limit = args.limit > 0 ? std::optional<std::size_t>(args.limit) : std::nullopt};
  if (const auto problem = history_filter_problem(filter)) {
    err << kWho << ": " << *problem << '\n';
    return kUsageError;
  }
  const std::optional<HistoryStore> store = HistoryStore::open_existing(settings.history_dir);
  SelectedRuns selected;
  if (store) selected = select_runs(store->runs(filter_days(filter)), filter, system_lookup);
  for (const std::string& unreadable : selected.unreadable) {
    err << kWho << ": warning: " << unreadable << '\n';
  }
  if (args.format == "json") {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (auto& run : selected.runs) list.push_back(std::move(run));
    out << write_json(list) << '\n' << std::flush;
    return 0;
  }
  if (selected.runs.empty()) {
    err << "No runs in the history " << settings.history_dir
        << (store ? " match" : " (it holds none yet)") << '\n';
    return 0;
  }
  DisplayStream shown(out);
  for (const std::string& line : run_lines(selected.runs)) shown << line << '\n';
  shown << std::flush;
  return 0;
}

int show_run(const std::string& run_id, const Settings& settings, std::ostream& out,
             std::ostream& err) {
  if (!is_run_id(run_id)) {
    err << kWho << " show: \"" << single_line(run_id)
        << "\" is not a RUN-ID (YYYYMMDD-HHMMSS-WORKSTATION-XXXXXXXX)\n";
    return kUsageError;
  }
  const std::optional<HistoryStore> store = HistoryStore::open_existing(settings.history_dir);
  const std::optional<StoredRunFolder> run = store ? store->find_run(run_id) : std::nullopt;
  if (!run) {
    err << kWho << " show: the history " << settings.history_dir << " holds no run " << run_id
        << '\n';
    return kUsageError;
  }
  DisplayStream shown(out);
  if (const RunFile* record = run->file(kRunJsonName)) shown << record->content;
  shown << "\nFiles in " << run->folder << " (" << run->branch << "):\n";
  for (const RunFile& file : run->files) {
    shown << "  " << file.name << "  " << file.content.size() << " bytes\n";
  }
  shown << std::flush;
  return 0;
}

int push_history(const Settings& settings, std::ostream& out, std::ostream& err) {
  if (settings.history_remote.empty()) {
    err << kWho << " push: no history_remote is set in the settings\n";
    return kUsageError;
  }
  const std::optional<HistoryStore> store = HistoryStore::open_existing(settings.history_dir);
  const std::vector<std::string> branches = store ? store->branches() : std::vector<std::string>{};
  if (branches.empty()) {
    err << kWho << " push: the history " << settings.history_dir << " holds no runs to push\n";
    return 0;
  }
  try {
    push_branches(*store, settings.history_remote, branches);
  } catch (const HistoryError& e) {
    err << "History not pushed: " << e.what() << '\n';
    return 1;
  }
  for (const std::string& branch : branches) {
    out << "Pushed " << branch << " to " << settings.history_remote << '\n';
  }
  return 0;
}

}  // namespace

int history_command(const HistoryArgs& args, std::ostream& out, std::ostream& err) {
  Settings settings;
  try {
    settings = settings_from(args.settings);
  } catch (const SettingsError& e) {
    err << kWho << ": " << e.what() << '\n';
    return kUsageError;
  }
  if (settings.history_dir.empty()) {
    err << kWho << ": the history is off: set history_dir in settings.json\n";
    return kUsageError;
  }
  try {
    if (args.action.empty()) return list_runs(args, settings, out, err);
    if (args.action.front() == "show" && args.action.size() == 2) {
      return show_run(args.action[1], settings, out, err);
    }
    if (args.action.front() == "push" && args.action.size() == 1) {
      return push_history(settings, out, err);
    }
  } catch (const HistoryError& e) {
    err << kWho << ": " << e.what() << '\n';
    return 1;
  }
  err << kWho << ": say \"show RUN-ID\", \"push\" or nothing (the list of runs)\n";
  return kUsageError;
}

}  // namespace cpe
