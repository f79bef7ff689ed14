#include "run/run_report.h"

#include <cmath>

#include "core/json_writer.h"
#include "core/single_line_text.h"
#include "run/check_report.h"
#include "run/exit_status.h"
#include "run/preflight.h"
#include "run/report_format.h"

namespace cpe {

using Json = nlohmann::ordered_json;

bool job_ran_to_its_end(const BatchResult& r) {
  return r.started && ran_to_its_end(r.report.result.outcome);
}

std::string job_outcome_name(const BatchResult& result) {
  if (!result.started) return "not started";
  if (result.check_only && result.report.result.outcome == RunOutcome::completed) return "checked";
  if (result.report.result.login_refused) return "login refused";
  return outcome_name(result.report.result.outcome);
}

int job_exit_status(const BatchResult& result) {
  return result.started ? exit_status(result.report.result.outcome)
                        : exit_status(RunOutcome::cancelled);
}

bool ran_to_its_end(RunOutcome outcome) {
  return outcome == RunOutcome::completed || outcome == RunOutcome::completed_with_problems;
}

Json json_text_or_null(const std::string& text) {
  return text.empty() ? Json(nullptr) : Json(text);
}

namespace {

// The first line of an answer that has one (a router's answer may begin with a line break), as
// one line whatever it holds.
std::string first_answer_line(std::string_view answer) {
  while (!answer.empty() && (answer.front() == '\n' || answer.front() == '\r')) {
    answer.remove_prefix(1);
  }
  return single_line(answer.substr(0, answer.find_first_of("\r\n")));
}

Json listed_json(const ListedProblem& p) {
  Json entry{{"kind", p.kind}, {"command", json_text_or_null(p.command)}};
  // Why a command was refused, and what the router said to one it did not accept, as fields a
  // script can select on rather than prose to parse.
  if (p.kind == "refused") entry["reason"] = json_text_or_null(p.reason);
  if (p.kind == "not_accepted") {
    entry["answer"] = first_answer_line(p.answer);
    entry["culprit"] = culprit_json(p.sources, p.refused_value_first);
  }
  entry["sources"] = sources_json(p.sources);
  return entry;
}

}  // namespace

Json problems_json(const RunProblems& p) {
  return Json{{"refused", p.refused},
              {"not_accepted", p.rejected},
              {"saves_not_confirmed", p.saves_not_confirmed},
              {"index_errors", p.index_errors},
              {"sheet_check", p.sheet_check},
              {"total", p.total()}};
}

double rounded_seconds(double seconds) { return std::round(seconds * 1000) / 1000; }

// One job's part of the batch report, and the whole of a single run's report.
Json job_report_json(const BatchResult& r) {
  const bool ok = job_ran_to_its_end(r);
  Json job;
  job["line"] = r.job.line;
  job["router"] = r.job.inputs.router_address;
  const std::string& port = r.job.inputs.router_port;
  job["port"] = port_problem(port) ? Json(port) : Json(std::stoi(port));
  job["user"] = r.job.inputs.router_user;
  job["practice"] =
      r.job.practice_as_typed.value_or(std::string(practice_name(r.job.inputs.target.practice)));
  job["device"] = r.job.device_as_typed.value_or(std::string(r.job.inputs.target.device->name));
  job["sheet"] = r.job.sheet.empty() ? r.job.inputs.sheet_address : r.job.sheet;
  job["page"] = r.job.inputs.sheet_page;
  job["outcome"] = job_outcome_name(r);
  job["exit_status"] = job_exit_status(r);
  job["error"] = single_line(r.report.result.error);
  job["router_state"] = router_state_name(r.report.result.router_state);
  job["problems"] = problems_json(r.report.result.problems);
  Json problem_list = Json::array();
  for (const ListedProblem& p : r.report.result.problem_list)
    problem_list.push_back(listed_json(p));
  job["problem_list"] = std::move(problem_list);
  job["other_template_clean"] = r.report.result.other_template_clean;
  // A check makes no attempt on the router.
  job["attempts"] = r.check_only ? 0 : r.attempts();
  Json earlier = Json::array();
  for (const JobAttempt& a : r.earlier_attempts) {
    earlier.push_back({{"outcome", outcome_name(a.outcome)},
                       {"error", single_line(a.error)},
                       {"seconds", rounded_seconds(a.seconds)},
                       {"transcript", json_text_or_null(a.transcript)}});
  }
  job["earlier_attempts"] = std::move(earlier);
  job["retry"] = r.retry_not_started ? Json("not started") : Json(nullptr);
  job["host_key_changed"] = r.host_key_changed;
  job["started"] = json_text_or_null(r.started_at);
  job["seconds"] = rounded_seconds(r.seconds());
  job["last_attempt_seconds"] = rounded_seconds(r.report.seconds);
  job["file"] = ok ? json_text_or_null(r.job.save_path) : Json(nullptr);
  job["transcript"] = json_text_or_null(r.report.transcript);
  job["run_id"] = json_text_or_null(r.report.result.run_id);
  job["before_dump"] = json_text_or_null(r.report.result.before_dump);
  return job;
}

std::string run_report_json(const BatchResult& result, int exit_status) {
  Json doc;
  doc["report_format"] = kReportFormat;
  const Json job = job_report_json(result);
  for (const auto& [key, value] : job.items()) {
    if (key != "line") doc[key] = value;
  }
  doc["exit_status"] = exit_status;
  // Refused before the run started: nothing was tried.
  if (exit_status == 2) {
    doc["outcome"] = "bad input";
    doc["attempts"] = 0;
  }
  return write_json(doc) + "\n";
}

}  // namespace cpe
