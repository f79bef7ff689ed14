#include "cli/batch_report.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>

#include "core/json_writer.h"
#include "core/single_line_text.h"
#include "run/check_report.h"
#include "run/exit_status.h"
#include "run/preflight.h"
#include "run/run_report.h"

namespace cpe {
namespace {

// A field of the jobs file as CSV writes it: in quotes when it holds a comma, a quote or a line
// break.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

int batch_exit_status(const std::vector<BatchResult>& results) {
  // The outcome that stands for the whole batch, the worst first: a stop, then any failure, then
  // a sheet check that stopped a job, then problems.
  RunOutcome batch = RunOutcome::completed;
  for (const BatchResult& r : results) {
    const RunOutcome outcome = r.report.result.outcome;
    if (!r.started || outcome == RunOutcome::cancelled) return exit_status(RunOutcome::cancelled);
    if (outcome == RunOutcome::sheet_problems) {
      if (batch != RunOutcome::failed) batch = RunOutcome::sheet_problems;
    } else if (outcome == RunOutcome::completed_with_problems) {
      if (batch == RunOutcome::completed) batch = RunOutcome::completed_with_problems;
    } else if (outcome != RunOutcome::completed) {
      // Every other way a job can fail counts as one: connect failed, no data, ...
      batch = RunOutcome::failed;
    }
  }
  return exit_status(batch);
}

BatchTotals batch_totals(const std::vector<BatchResult>& results) {
  BatchTotals totals;
  totals.jobs = static_cast<int>(results.size());
  for (const BatchResult& r : results) {
    const bool completed = job_ran_to_its_end(r);
    totals.completed += completed ? 1 : 0;
    totals.with_problems += completed && r.report.result.problems.total() > 0 ? 1 : 0;
    totals.not_started += r.started ? 0 : 1;
    totals.attempts += r.attempts();
    totals.problems += r.report.result.problems;
    ++totals.by_outcome[job_outcome_name(r)];
  }
  return totals;
}

void print_summary(const std::vector<BatchResult>& results, std::ostream& out,
                   const std::string& failed_jobs) {
  out << std::left << std::setw(6) << "line" << std::setw(28) << "address" << std::setw(24)
      << "outcome" << std::setw(19) << "router" << std::right << std::setw(9) << "seconds"
      << "  file\n";
  for (const BatchResult& r : results) {
    const bool ok = job_ran_to_its_end(r);
    const RunProblems& problems = r.report.result.problems;
    const std::string router =
        single_line(r.job.inputs.router_address + ":" + r.job.inputs.router_port);
    out << std::left << std::setw(6) << r.job.line << std::setw(28) << router << std::setw(24)
        << job_outcome_name(r) << std::setw(19) << router_state_name(r.report.result.router_state)
        << std::right << std::setw(9) << std::fixed << std::setprecision(1) << r.seconds() << "  "
        << (ok && !r.job.save_path.empty() ? r.job.save_path : "-") << '\n';
    if (!ok && r.started) out << "      " << single_line(r.report.result.error) << '\n';
    if (ok && problems.total() > 0) {
      out << "      problems: " << problems.refused << " refused, " << problems.rejected
          << " not accepted, " << problems.saves_not_confirmed << " saves not confirmed, "
          << problems.index_errors << " index errors\n";
    }
    for (std::size_t a = 0; a < r.earlier_attempts.size(); ++a) {
      out << "      attempt " << a + 1 << ": " << outcome_name(r.earlier_attempts[a].outcome)
          << ": " << single_line(r.earlier_attempts[a].error) << '\n';
    }
    if (r.retry_not_started) out << "      " << kRetryNotStarted << '\n';
    if (r.host_key_changed) {
      out << "      host key changed after the router was cleared (first " << r.host_key << ", now "
          << r.new_host_key << ")\n";
    }
  }
  const BatchTotals totals = batch_totals(results);
  out << totals.completed << " of " << totals.jobs << " runs completed";
  if (totals.with_problems > 0) out << ", " << totals.with_problems << " of them with problems";
  if (totals.not_started > 0) out << "; " << totals.not_started << " not started";
  out << '\n';
  if (const int partly = partly_configured_count(results); partly > 0) {
    out << "Routers left partly configured: " << partly
        << (failed_jobs.empty() ? std::string(" (--failed-jobs FILE writes them for a rerun)")
                                : " (run them again with " + failed_jobs + ")")
        << '\n';
  }
}

void take_check(BatchResult& result, const SheetCheckJob& job) {
  result.check_only = true;
  RunResult& run = result.report.result;
  run.outcome = job.outcome;
  run.error = job.outcome == RunOutcome::sheet_problems
                  ? "the sheet check found " + std::to_string(job.check.problems) +
                        (job.check.problems == 1 ? " problem" : " problems")
                  : job.error;
  run.problems.sheet_check = job.check.problems;
  run.other_template_clean = job.check.other_template_clean;
  for (const SheetProblem& item : job.check.items) {
    run.problem_list.push_back({item.kind, item.command, item.sources, item.reason, item.answer,
                                item.refused_value_first});
  }
}

int partly_configured_count(const std::vector<BatchResult>& results) {
  return static_cast<int>(std::count_if(results.begin(), results.end(), [](const BatchResult& r) {
    return r.report.result.router_state == RouterState::partly_configured;
  }));
}

using Json = nlohmann::ordered_json;

std::string batch_report_json(const std::vector<BatchResult>& results, const BatchRun& run) {
  Json jobs = Json::array();
  for (const BatchResult& r : results) jobs.push_back(job_report_json(r));
  const BatchTotals totals = batch_totals(results);
  Json doc;
  doc["report_format"] = kReportFormat;
  doc["started"] = json_text_or_null(run.started_at);
  doc["seconds"] = rounded_seconds(run.seconds);
  doc["exit_status"] = run.exit_status;
  if (!run.refused.empty()) {
    doc["outcome"] = "bad input";
    Json refused = Json::array();
    for (const std::string& problem : run.refused) {
      refused.push_back({{"kind", "bad_input"},
                         {"command", nullptr},
                         {"text", single_line(problem)},
                         {"sources", Json::array()}});
    }
    doc["problem_list"] = std::move(refused);
  }
  doc["jobs"] = std::move(jobs);
  Json outcomes = Json::object();
  for (const auto& [name, count] : totals.by_outcome) outcomes[name] = count;
  doc["totals"] = {{"jobs", totals.jobs},
                   {"completed", totals.completed},
                   {"with_problems", totals.with_problems},
                   {"not_completed", totals.not_completed()},
                   {"not_started", totals.not_started},
                   {"by_outcome", std::move(outcomes)},
                   {"problems", problems_json(totals.problems)},
                   {"attempts", totals.attempts}};
  return write_json(doc) + "\n";
}

std::string failed_jobs_csv(const std::vector<BatchResult>& results, const std::string& jobs_file) {
  std::string text;
  for (std::size_t c = 0; c < kJobsFileColumns.size(); ++c) {
    text += (c ? "," : "") + std::string(kJobsFileColumns[c]);
  }
  text += '\n';
  for (const BatchResult& r : results) {
    if (job_ran_to_its_end(r)) continue;
    std::string why =
        "# line " + std::to_string(r.job.line) + " of " + jobs_file + ": " + job_outcome_name(r);
    // One line, whatever the error text holds.
    if (r.started && !r.report.result.error.empty()) {
      why += ": " + single_line(r.report.result.error);
    }
    if (r.retry_not_started) why += "; retry: not started";
    why += std::string("; router ") + router_state_name(r.report.result.router_state);
    text += csv_field(why) + '\n';
    for (std::size_t f = 0; f < r.job.fields.size(); ++f) {
      text += (f ? "," : "") + csv_field(r.job.fields[f]);
    }
    text += '\n';
  }
  return text;
}

}  // namespace cpe
