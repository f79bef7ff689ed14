#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "cli/exit_status.h"
#include "cli/password_source.h"
#include "core/json_writer.h"
#include "core/models.h"
#include "core/sheet_address.h"
#include "core/single_line_text.h"
#include "core/text_forms.h"
#include "files/regular_file.h"
#include "run/check_report.h"
#include "run/preflight.h"
#include "settings/settings.h"
#include "sheets/csv_grid.h"
#include "sheets/csv_sheet.h"
#include "sheets/sheet_errors.h"
#include "sheets/sheet_source.h"
#include "sheets/utc_time.h"

namespace cpe {
namespace {

constexpr const char* kColumns[] = {"router address", "port",       "user",    "password variable",
                                    "practice",       "device",     "sheet",   "page",
                                    "save path",      "privileges", "host key"};

std::string cell_problem(int line, int column, const std::string& what) {
  return "jobs file line " + std::to_string(line) + ", column " + std::to_string(column + 1) +
         " (" + kColumns[column] + "): " + what;
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

std::string field(const Row& row, int column) {
  return static_cast<std::size_t>(column) < row.size() ? row[static_cast<std::size_t>(column)]
                                                       : std::string();
}

std::optional<bool> parse_flag(const std::string& text) {
  const std::string word = text::cleaned(text);
  if (word.empty() || word == "false" || word == "no" || word == "0") return false;
  if (word == "true" || word == "yes" || word == "1") return true;
  return std::nullopt;
}

bool is_blank(const Row& row) {
  return std::all_of(row.begin(), row.end(), [](const std::string& f) { return f.empty(); });
}

// Two paths of the same file give the same key: absolute, with "." and ".." and links resolved
// as far as the path exists.
std::string same_file_key(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : resolved).string();
}

std::string now_utc() {
  return format_utc_timestamp(
      std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now()));
}

// A field of the jobs file as CSV writes it: in quotes when it holds a comma, a quote or a line
// break.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Why a password column is refused, or nothing. Only what reads as a variable name is repeated:
// a technician may have typed the password itself into the column.
std::optional<std::string> password_variable_problem(const std::string& name) {
  if (name.starts_with("CPE_") || name.starts_with("ROUTER_")) return std::nullopt;
  const bool plain = is_plain_variable_name(name);
  const std::string shown = plain ? name : "<name>";
  return (plain ? name : std::string("the variable given")) +
         " may not hold a router password: only variables whose names begin with CPE_ or "
         "ROUTER_ are read (for example CPE_" +
         shown + ")";
}

}  // namespace

std::string read_jobs_file(const std::string& path) {
  try {
    return read_regular_file(path, kMaxJobsFileBytes);
  } catch (const FileReadError& e) {
    throw JobsFileError(std::string("the jobs file: ") + e.what());
  }
}

JobsFileError::JobsFileError(std::vector<std::string> problems)
    : std::runtime_error(joined_lines(problems)), problems_(std::move(problems)) {}

std::vector<BatchJob> parse_jobs(std::string_view csv_text) {
  std::vector<std::string> problems;
  std::vector<BatchJob> jobs = parse_jobs(csv_text, problems);
  if (!problems.empty()) throw JobsFileError(std::move(problems));
  return jobs;
}

std::vector<BatchJob> parse_jobs(std::string_view csv_text, std::vector<std::string>& problems) {
  Grid rows;
  try {
    rows = parse_csv(csv_text);
  } catch (const std::exception& e) {
    problems.push_back(std::string("jobs file: ") + e.what());
    return {};
  }
  std::vector<BatchJob> jobs;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const int line = static_cast<int>(r) + 1;
    if (is_blank(row) || field(row, 0).rfind('#', 0) == 0) continue;
    // Only the heading's own words: a router whose name begins with "router" is a job.
    if (const std::string first = text::lower(field(row, 0));
        r == 0 && (first == "router" || first == "router address")) {
      continue;
    }
    // Every bad cell of the line is named, not only the first.
    const auto bad = [&](int column, const std::string& what) {
      problems.push_back(cell_problem(line, column, what));
    };
    if (row.size() > 11) bad(10, "the line has more than 11 fields");

    BatchJob job;
    job.line = line;
    RunInputs& in = job.inputs;
    in.router_address = field(row, 0);
    if (in.router_address.empty()) bad(0, "missing");
    in.router_port = field(row, 1).empty() ? "22" : field(row, 1);
    in.router_user = field(row, 2).empty() ? "root" : field(row, 2);
    job.password_variable = field(row, 3);
    if (job.password_variable.empty()) {
      bad(3, "missing");
    } else if (const auto problem = password_variable_problem(job.password_variable)) {
      bad(3, *problem);
    }
    if (const auto practice = practice_named(field(row, 4))) {
      in.practice = *practice;
    } else {
      bad(4, "\"" + field(row, 4) + "\" is not V4 or V3");
    }
    if (const auto device = device_named(field(row, 5))) {
      in.boxes = *device;
    } else {
      bad(5, "\"" + field(row, 5) + "\" is not " + device_short_names());
    }
    job.sheet = field(row, 6);
    in.sheet_address = sheet_document_id(job.sheet);
    if (in.sheet_address.empty()) bad(6, "missing");
    in.sheet_page = field(row, 7).empty() ? "cpe-config" : field(row, 7);
    job.save_path = field(row, 8);
    if (const auto privileges = parse_flag(field(row, 9))) {
      job.privileges = *privileges;
    } else {
      bad(9, "\"" + field(row, 9) + "\" is neither true nor false");
    }
    job.host_key = field(row, 10);
    if (!job.host_key.empty() && !is_host_key_fingerprint(job.host_key)) {
      bad(10, "\"" + job.host_key + "\" is not a fingerprint SHA256:...");
    }
    job.fields = row;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<std::string> unset_password_variables(const std::vector<BatchJob>& jobs) {
  std::vector<std::string> problems;
  for (const BatchJob& job : jobs) {
    if (std::getenv(job.password_variable.c_str()) == nullptr) {
      problems.push_back("jobs file line " + std::to_string(job.line) + ": " +
                         unset_variable_text(job.password_variable));
    }
  }
  return problems;
}

void resolve_passwords(std::vector<BatchJob>& jobs) {
  if (auto problems = unset_password_variables(jobs); !problems.empty()) {
    throw JobsFileError(std::move(problems));
  }
  for (BatchJob& job : jobs) {
    job.inputs.router_password = std::getenv(job.password_variable.c_str());
  }
  for (const BatchJob& job : jobs) erase_from_environment(job.password_variable);
}

void check_jobs(const std::vector<BatchJob>& jobs, const AddressLookup& lookup, double timeout_s) {
  std::vector<std::string> problems;
  check_jobs(jobs, problems, lookup, timeout_s);
  if (!problems.empty()) throw JobsFileError(std::move(problems));
}

void check_jobs(const std::vector<BatchJob>& jobs, std::vector<std::string>& problems,
                const AddressLookup& lookup, double timeout_s) {
  std::map<std::string, int> routers;     // "address:port" for every address of a job -> line
  std::map<std::string, int> save_paths;  // the file the path names -> line
  for (const BatchJob& job : jobs) {
    const RunInputs& in = job.inputs;
    const auto bad = [&](int column, const std::string& what) {
      problems.push_back(cell_problem(job.line, column, what));
    };
    const auto port = port_problem(in.router_port);
    if (port) bad(1, *port);
    // A missing sheet or router is the reading's problem already.
    if (job.sheet == "-") {
      bad(6, "\"-\" (standard input) cannot serve a job: name a .csv file or a Google sheet");
    } else if (const auto problem =
                   job.sheet.empty() ? std::nullopt : sheet_source_problem(job.sheet)) {
      bad(6, *problem);
    } else if (names_sheet_file(job.sheet)) {
      // A sheet file that cannot be read as a page is refused before any router is touched.
      try {
        CsvSheet(job.sheet).read_sheet_grid("", "");
      } catch (const SheetSourceError& e) {
        bad(6, e.what());
      }
    }
    if (const auto problem = save_path_problem(job.save_path)) bad(8, *problem);
    if (!port && !in.router_address.empty()) {
      std::vector<std::string> addresses = {text::lower(in.router_address)};
      if (const auto numeric = normalised_numeric_address(in.router_address)) {
        addresses = {*numeric};
      } else if (lookup) {
        try {
          addresses = router_addresses(in.router_address, lookup, timeout_s);
        } catch (const AddressLookupError&) {
          // Not found now: its run will say so (a connect failure); the text stands for it here.
        }
      }
      const std::string port_key = ":" + std::to_string(std::stoi(in.router_port));
      for (const std::string& address : addresses) {
        if (const auto [earlier, fresh] = routers.emplace(address + port_key, job.line);
            !fresh && earlier->second != job.line) {
          const std::string same =
              address == text::lower(in.router_address) ? "" : ", which is " + address;
          bad(0, "the same router and port as line " + std::to_string(earlier->second) + " (" +
                     in.router_address + " port " + in.router_port + same +
                     "): two jobs would configure one router at the same time");
          break;
        }
      }
    }
    if (!job.save_path.empty()) {
      if (const auto [earlier, fresh] = save_paths.emplace(same_file_key(job.save_path), job.line);
          !fresh) {
        bad(8, "the same save path as line " + std::to_string(earlier->second) + " (" +
                   job.save_path + "): one job's dump would replace the other's");
      }
    }
  }
}

bool same_file(const std::string& a, const std::string& b) {
  return same_file_key(a) == same_file_key(b);
}

std::vector<BatchResult> run_jobs(const std::vector<BatchJob>& jobs, int parallel,
                                  const std::function<BatchResult(const BatchJob&)>& run_one) {
  std::vector<BatchResult> results(jobs.size());
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) results[i] = run_one(jobs[i]);
  };
  const std::size_t threads =
      std::min<std::size_t>(jobs.size(), static_cast<std::size_t>(std::max(parallel, 1)));
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  return results;
}

std::vector<BatchResult> run_batch(const std::vector<BatchJob>& jobs, int parallel,
                                   const std::function<JobReport(const BatchJob&)>& run_one) {
  return run_jobs(jobs, parallel, [&run_one](const BatchJob& job) {
    BatchResult result;
    result.job = job;
    result.started_at = now_utc();
    result.report = run_one(job);
    return result;
  });
}

bool worth_retrying(const RunResult& result) {
  if (result.login_refused) return false;
  return result.outcome == RunOutcome::connect_failed ||
         (result.outcome == RunOutcome::failed && result.connection_lost);
}

double retry_delay_s(int retry, double base_s, double jitter) {
  const double factor = 0.5 + std::clamp(jitter, 0.0, 1.0);
  return base_s * std::ldexp(1.0, std::max(retry, 1) - 1) * factor;
}

BatchResult run_with_retries(const BatchJob& job, const RetryPolicy& policy,
                             const std::function<JobReport(int attempt)>& attempt,
                             const RetryHooks& hooks) {
  BatchResult result;
  result.job = job;
  result.started_at = now_utc();
  for (int n = 1;; ++n) {
    result.report = attempt(n);
    if (n > policy.retries || !worth_retrying(result.report.result)) return result;
    const double delay = retry_delay_s(n, policy.base_delay_s, hooks.jitter ? hooks.jitter() : 0.5);
    if (hooks.on_retry) hooks.on_retry(n + 1, delay, result.report);
    const JobReport& failed = result.report;
    result.earlier_attempts.push_back(
        {failed.result.outcome, failed.result.error, failed.seconds, failed.transcript});
    const auto wait_started = std::chrono::steady_clock::now();
    const bool stopped = hooks.wait_or_stop && hooks.wait_or_stop(delay);
    result.waited_s +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wait_started).count();
    if (stopped) {
      result.report = JobReport{};
      result.report.result.outcome = RunOutcome::cancelled;
      result.report.result.error =
          "the run was stopped by the operator before attempt " + std::to_string(n + 1);
      return result;
    }
  }
}

std::string job_outcome_name(const BatchResult& result) {
  if (!result.started) return "not started";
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

int batch_exit_status(const std::vector<BatchResult>& results) {
  bool failed = false;
  bool sheet_problems = false;
  bool run_problems = false;
  for (const BatchResult& r : results) {
    const RunOutcome outcome = r.report.result.outcome;
    if (!r.started || outcome == RunOutcome::cancelled) return exit_status(RunOutcome::cancelled);
    if (outcome == RunOutcome::sheet_problems) {
      sheet_problems = true;
    } else if (outcome == RunOutcome::completed_with_problems) {
      run_problems = true;
    } else if (outcome != RunOutcome::completed) {
      failed = true;
    }
  }
  if (failed) return 1;
  if (sheet_problems) return 8;
  return run_problems ? 7 : 0;
}

void print_summary(const std::vector<BatchResult>& results, std::ostream& out) {
  out << std::left << std::setw(6) << "line" << std::setw(28) << "router" << std::setw(24)
      << "outcome" << std::right << std::setw(9) << "seconds"
      << "  file\n";
  int completed = 0;
  int with_problems = 0;
  int not_started = 0;
  for (const BatchResult& r : results) {
    const bool ok = r.started && ran_to_its_end(r.report.result.outcome);
    completed += ok ? 1 : 0;
    not_started += r.started ? 0 : 1;
    const RunProblems& problems = r.report.result.problems;
    with_problems += ok && problems.total() > 0 ? 1 : 0;
    const std::string router =
        single_line(r.job.inputs.router_address + ":" + r.job.inputs.router_port);
    out << std::left << std::setw(6) << r.job.line << std::setw(28) << router << std::setw(24)
        << job_outcome_name(r) << std::right << std::setw(9) << std::fixed << std::setprecision(1)
        << r.seconds() << "  " << (ok && !r.job.save_path.empty() ? r.job.save_path : "-") << '\n';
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
  }
  out << completed << " of " << results.size() << " runs completed";
  if (with_problems > 0) out << ", " << with_problems << " of them with problems";
  if (not_started > 0) out << "; " << not_started << " not started";
  out << '\n';
}

namespace {

using Json = nlohmann::ordered_json;

Json text_or_null(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

Json problems_json(const RunProblems& p) {
  return Json{{"refused", p.refused},
              {"not_accepted", p.rejected},
              {"saves_not_confirmed", p.saves_not_confirmed},
              {"index_errors", p.index_errors},
              {"total", p.total()}};
}

double rounded(double seconds) { return std::round(seconds * 1000) / 1000; }

// One job's part of the batch report, and the whole of a single run's report.
Json job_json(const BatchResult& r) {
  const bool ok = r.started && ran_to_its_end(r.report.result.outcome);
  Json job;
  job["line"] = r.job.line;
  job["router"] = r.job.inputs.router_address;
  const std::string& port = r.job.inputs.router_port;
  job["port"] = port_problem(port) ? Json(port) : Json(std::stoi(port));
  job["user"] = r.job.inputs.router_user;
  job["practice"] = r.job.inputs.practice;
  job["device"] = r.job.inputs.boxes;
  job["sheet"] = r.job.sheet.empty() ? r.job.inputs.sheet_address : r.job.sheet;
  job["page"] = r.job.inputs.sheet_page;
  job["outcome"] = job_outcome_name(r);
  job["exit_status"] = job_exit_status(r);
  job["error"] = single_line(r.report.result.error);
  job["router_state"] = router_state_name(r.report.result.router_state);
  job["problems"] = problems_json(r.report.result.problems);
  Json problem_list = Json::array();
  for (const ListedProblem& p : r.report.result.problem_list) {
    problem_list.push_back({{"kind", p.kind},
                            {"command", text_or_null(p.command)},
                            {"sources", sources_json(p.sources)}});
  }
  job["problem_list"] = std::move(problem_list);
  job["other_template_clean"] = r.report.result.other_template_clean;
  job["attempts"] = r.attempts();
  Json earlier = Json::array();
  for (const JobAttempt& a : r.earlier_attempts) {
    earlier.push_back({{"outcome", outcome_name(a.outcome)},
                       {"error", single_line(a.error)},
                       {"seconds", rounded(a.seconds)},
                       {"transcript", text_or_null(a.transcript)}});
  }
  job["earlier_attempts"] = std::move(earlier);
  job["started"] = text_or_null(r.started_at);
  job["seconds"] = rounded(r.seconds());
  job["last_attempt_seconds"] = rounded(r.report.seconds);
  job["file"] = ok ? text_or_null(r.job.save_path) : Json(nullptr);
  job["transcript"] = text_or_null(r.report.transcript);
  return job;
}

}  // namespace

std::string batch_report_json(const std::vector<BatchResult>& results, const BatchRun& run) {
  Json jobs = Json::array();
  RunProblems all_problems;
  std::map<std::string, int> by_outcome;
  int completed = 0;
  int with_problems = 0;
  int not_started = 0;
  int attempts = 0;
  for (const BatchResult& r : results) {
    const bool ok = r.started && ran_to_its_end(r.report.result.outcome);
    const RunProblems& problems = r.report.result.problems;
    completed += ok ? 1 : 0;
    with_problems += ok && problems.total() > 0 ? 1 : 0;
    not_started += r.started ? 0 : 1;
    attempts += r.attempts();
    ++by_outcome[job_outcome_name(r)];
    all_problems.refused += problems.refused;
    all_problems.rejected += problems.rejected;
    all_problems.saves_not_confirmed += problems.saves_not_confirmed;
    all_problems.index_errors += problems.index_errors;
    jobs.push_back(job_json(r));
  }
  Json doc;
  doc["report_format"] = kReportFormat;
  doc["started"] = text_or_null(run.started_at);
  doc["seconds"] = rounded(run.seconds);
  doc["exit_status"] = run.exit_status;
  doc["jobs"] = std::move(jobs);
  Json outcomes = Json::object();
  for (const auto& [name, count] : by_outcome) outcomes[name] = count;
  doc["totals"] = {{"jobs", results.size()},
                   {"completed", completed},
                   {"with_problems", with_problems},
                   {"not_completed", static_cast<int>(results.size()) - completed},
                   {"not_started", not_started},
                   {"by_outcome", std::move(outcomes)},
                   {"problems", problems_json(all_problems)},
                   {"attempts", attempts}};
  return write_json(doc) + "\n";
}

std::string run_report_json(const BatchResult& result, int exit_status) {
  Json doc;
  doc["report_format"] = kReportFormat;
  const Json job = job_json(result);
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

std::string failed_jobs_csv(const std::vector<BatchResult>& results, const std::string& jobs_file) {
  std::string text;
  for (std::size_t c = 0; c < std::size(kColumns); ++c)
    text += (c ? "," : "") + std::string(kColumns[c]);
  text += '\n';
  for (const BatchResult& r : results) {
    if (r.started && ran_to_its_end(r.report.result.outcome)) continue;
    std::string why =
        "# line " + std::to_string(r.job.line) + " of " + jobs_file + ": " + job_outcome_name(r);
    // One line, whatever the error text holds.
    if (r.started && !r.report.result.error.empty()) {
      why += ": " + single_line(r.report.result.error);
    }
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
