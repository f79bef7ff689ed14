#include "run/configuration_run.h"

#include <exception>
#include <memory>
#include <string_view>

#include "core/console_label.h"
#include "core/layouts.h"
#include "run/before_dump.h"
#include "run/device_ops.h"
#include "run/dump_change.h"
#include "run/dump_export.h"
#include "run/section_sequence.h"
#include "run/sheet_check.h"
#include "run/sheet_digest.h"

namespace cpe {
namespace {

// Closes the connection however the run ends; the closing lines belong to the normal end only.
class ConnectionGuard {
 public:
  explicit ConnectionGuard(std::unique_ptr<Device> device) : device_(std::move(device)) {}
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;
  ~ConnectionGuard() {
    if (!device_) return;
    try {
      device_->close();
    } catch (const std::exception&) {
      // Releasing a connection that already failed; the run has reported the failure.
    }
  }
  Device& device() { return *device_; }
  void close() {
    std::unique_ptr<Device> device = std::move(device_);
    device->close();
  }

 private:
  std::unique_ptr<Device> device_;
};

constexpr std::string_view kSheetProblemsError =
    "the sheet has problems; nothing was sent to the router";
// What the technician does about it, under the stop line.
constexpr std::string_view kMendTheCells = "Mend the cells named above in the sheet and run again.";

// Runs the sheet check and, when it finds problems, lists them and asks the operator. True when
// the run may clear the router. `result` learns what the check found.
bool sheet_check_passed(const RunInputs& inputs, const Grid& grid, RunPorts& ports,
                        const RunOptions& options, RunResult& result) {
  const SheetCheck check = check_sheet(inputs, grid, ports.router_model, options);
  result.other_template_clean = check.other_template_clean;
  if (check.problems == 0) return true;
  for (const SheetProblem& item : check.items) {
    result.problem_list.push_back({item.kind, item.command, item.sources, item.reason, item.answer,
                                   item.refused_value_first});
  }
  const std::string count =
      std::to_string(check.problems) + (check.problems == 1 ? " problem" : " problems");
  ports.op.insert_message(Pane::message,
                          "Sheet check: " + count + "; nothing has been sent to the router yet.");
  for (const std::string& line : check.lines) ports.op.insert_message(Pane::message, line);
  return ports.op.go_on_despite_sheet_problems(
      "The sheet has " + count +
      " (see the message pane). Clear the router and configure it anyway?");
}

// The run's own problems in the order they happened; unconfirmed saves, which name no cells, last.
std::vector<ListedProblem> run_problem_list(const RunExplanation& explanation,
                                            const RunProblems& problems) {
  std::vector<ListedProblem> list;
  const std::size_t notes = explanation.notes().size();
  for (std::size_t i = 0; i < notes; ++i) {
    const NoteKind kind = explanation.note_kind(i);
    if (kind != NoteKind::refused && kind != NoteKind::not_accepted &&
        kind != NoteKind::index_error) {
      continue;
    }
    const ExplainedNote note = explanation.notes()[i];
    if (note.kind == NoteKind::refused) {
      list.push_back({"refused", note.command, note.sources, note.reason});
    }
    if (note.kind == NoteKind::not_accepted) {
      list.push_back(
          {"not_accepted", note.command, note.sources, {}, note.answer, note.refused_value_first});
    }
    if (note.kind == NoteKind::index_error) list.push_back({"index_error", {}, note.sources});
  }
  for (int i = 0; i < problems.saves_not_confirmed; ++i) {
    list.push_back({"save_not_confirmed", "zycli save_default save romd", {}});
  }
  return list;
}

}  // namespace

const char* router_state_name(RouterState state) {
  switch (state) {
    case RouterState::untouched:
      return "untouched";
    case RouterState::partly_configured:
      return "partly configured";
    case RouterState::configured:
      return "configured";
  }
  return "partly configured";
}

namespace {

// What a run learns on its way, whichever way it ends.
struct RunFacts {
  RouterState router = RouterState::untouched;
  std::string host_key;
  std::string sheet_sha256;
  BeforeDumpResult before_dump;
};

RunResult run_sequence(const RunInputs& inputs, RunPorts& ports, const RunOptions& options,
                       RunFacts& facts);

}  // namespace

RunResult do_the_dance(const RunInputs& inputs, RunPorts& ports, const RunOptions& options) {
  RunFacts facts;
  RunResult result = run_sequence(inputs, ports, options, facts);
  result.router_state = facts.router;
  result.host_key = facts.host_key;
  result.sheet_sha256 = facts.sheet_sha256;
  result.before_dump = facts.before_dump.path;
  result.router_serial = facts.before_dump.router_serial;
  if (facts.router == RouterState::partly_configured) {
    ports.console << ConsoleLabel{"router"} << router_state_name(facts.router) << '\n';
    ports.op.insert_message(Pane::message, std::string(kPartlyConfigured));
  }
  return result;
}

namespace {

RunResult run_sequence(const RunInputs& inputs, RunPorts& ports, const RunOptions& options,
                       RunFacts& facts) {
  RouterState& router = facts.router;
  std::ostream& console = ports.console;
  Operator& op = ports.op;
  const auto stopped = [&](RunOutcome outcome, const std::string& error) {
    console << ConsoleLabel{"run stopped"} << error << '\n';
    op.insert_message(Pane::message, "Run stopped: " + error);
    return RunResult{outcome, error, {}};
  };

  console << ConsoleLabel{"router"} << inputs.router_address << '\n'
          << ConsoleLabel{"port"} << inputs.router_port << '\n'
          << ConsoleLabel{"user"} << inputs.router_user << '\n';

  std::unique_ptr<ConnectionGuard> connection;
  try {
    connection = std::make_unique<ConnectionGuard>(ports.connect(
        inputs.router_address, inputs.router_port, inputs.router_user, inputs.router_password));
  } catch (const ConnectError& e) {
    op.insert_message(Pane::message, std::string("An error occurred: ") + e.what());
    RunResult result{RunOutcome::connect_failed, e.what(), {}};
    result.login_refused = dynamic_cast<const LoginRefused*>(&e) != nullptr;
    result.host_key_refused = dynamic_cast<const HostKeyRefused*>(&e) != nullptr;
    return result;
  } catch (const RunCancelled& e) {
    return stopped(RunOutcome::cancelled, e.what());
  } catch (const std::exception& e) {
    return stopped(RunOutcome::failed, e.what());
  }

  DeviceContext ctx{connection->device(), op, ports.pacer, console};
  // The cells behind each problem, for reports, also when nobody asked for an explanation.
  RunExplanation own_explanation;
  ctx.explain = ports.explain != nullptr ? ports.explain : &own_explanation;
  RunResult checked;  // what the check before clearing found
  const auto with_problems = [&](RunResult result) {
    result.problems = ctx.problems;
    result.other_template_clean = checked.other_template_clean;
    if (options.list_problems) result.problem_list = run_problem_list(*ctx.explain, ctx.problems);
    return result;
  };
  try {
    facts.host_key = ctx.device.host_key_fingerprint();
    if (!facts.host_key.empty()) op.insert_message(Pane::log, "Host key: " + facts.host_key);
    ports.sheet.get_sheet_credentials();
    try {
      const Grid grid = ports.sheet.read_sheet_grid(inputs.sheet_address, inputs.sheet_page);
      facts.sheet_sha256 = sheet_sha256(grid);
      if (grid.empty()) {
        console << "No data found.\n";
        op.insert_message(Pane::message, "No data found.");
        return {RunOutcome::no_data, "No data found.", {}};
      }
      RunState state;
      state.set_console(&console);
      state.acs.parking_space_acs_url = options.parking_space_acs_url;
      choose_layout(inputs.target, state);
      if (ports.router_model && !sheet_check_passed(inputs, grid, ports, options, checked)) {
        RunResult result = stopped(RunOutcome::sheet_problems, std::string(kSheetProblemsError));
        // Counted as the run's problems are, so that a report's total never reads 0 for it.
        result.problems.sheet_check = static_cast<int>(checked.problem_list.size());
        op.insert_message(Pane::message, std::string(kMendTheCells));
        result.other_template_clean = checked.other_template_clean;
        result.problem_list = std::move(checked.problem_list);
        return result;
      }
      // What the router holds now is what "sys atcd" erases: it goes to disk first.
      read_before_dump(options.before_dump,
                       {ctx.device, op, console, ports.stop_requested, ports.keep_before_dump,
                        ports.before_dump_cleaned},
                       facts.before_dump);
      if (ports.clearing) ports.clearing();
      // From the moment "sys atcd" may have reached the router.
      router = RouterState::partly_configured;
      nuke(ctx);
      configure_sections(inputs, grid, state, ctx);
      router = RouterState::configured;
      // What the visit changed: the kept dump before clearing against the export's.
      std::optional<DiffCounts> change;
      const DumpHook after_cleaned = [&](const DumpTree& after) {
        if (ports.after_dump_cleaned) ports.after_dump_cleaned(after);
        if (facts.before_dump.path.empty()) return;
        std::string why_not;
        change = dump_change(facts.before_dump.path, after, options.diff_ignore, why_not);
        if (!change) console << "The dump before clearing was not compared: " << why_not << '\n';
      };
      export_dump(ctx.device, op, grid, *inputs.target.device, state, console, ports.stop_requested,
                  ports.keep_unsaved_dump, after_cleaned);
      if (change)
        op.insert_message(Pane::message, dump_change_line(*change, options.history_run_id));

      op.insert_message(Pane::log, "Closing Secure Shell");
      console << "Closing Secure Shell ...\n";
      connection->close();
      console << "Connection Closed.\n";
      op.insert_message(Pane::log, "Connection Closed.");
      const int problems = ctx.problems.total();
      if (problems == 0) {
        op.insert_message(Pane::message,
                          "Successfully finished with ZyCLI \n SSH Connection Closed");
        return with_problems({RunOutcome::completed, "", {}});
      }
      op.insert_message(Pane::message,
                        "Finished with ZyCLI, problems: " + std::to_string(problems) +
                            " (see above) \n SSH Connection Closed");
      return with_problems({RunOutcome::completed_with_problems, "", {}});
    } catch (const SheetHttpError& e) {
      console << ConsoleLabel{"sheet HTTP error"} << e.what() << '\n';
      op.insert_message(
          Pane::message,
          std::string("HTTP ERROR: Did you inlclude the right URL and Sheet-Page? \n") + e.what());
      return with_problems({RunOutcome::sheet_http_error, e.what(), {}});
    }
  } catch (const RunCancelled& e) {
    return with_problems(stopped(RunOutcome::cancelled, e.what()));
  } catch (const ConnectionLost& e) {
    RunResult result = with_problems(stopped(RunOutcome::failed, e.what()));
    result.connection_lost = true;
    return result;
  } catch (const std::exception& e) {
    return with_problems(stopped(RunOutcome::failed, e.what()));
  }
}

}  // namespace
}  // namespace cpe
