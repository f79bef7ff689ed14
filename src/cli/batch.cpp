#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/json_writer.h"
#include "core/models.h"
#include "core/text_forms.h"
#include "settings/settings.h"
#include "sheets/csv_grid.h"
#include "sheets/sheet_source.h"

namespace cpe {
namespace {

constexpr const char* kColumns[] = {"router address", "port",       "user",    "password variable",
                                    "practice",       "device",     "sheet",   "page",
                                    "save path",      "privileges", "host key"};

[[noreturn]] void bad(int line, int column, const std::string& what) {
  throw JobsFileError("jobs file line " + std::to_string(line) + ", column " +
                      std::to_string(column + 1) + " (" + kColumns[column] + "): " + what);
}

std::string field(const Row& row, int column) {
  return static_cast<std::size_t>(column) < row.size() ? row[static_cast<std::size_t>(column)]
                                                       : std::string();
}

bool parse_flag(const std::string& text, int line, int column) {
  const std::string word = text::cleaned(text);
  if (word.empty() || word == "false" || word == "no" || word == "0") return false;
  if (word == "true" || word == "yes" || word == "1") return true;
  bad(line, column, "\"" + text + "\" is neither true nor false");
}

bool is_blank(const Row& row) {
  return std::all_of(row.begin(), row.end(), [](const std::string& f) { return f.empty(); });
}

}  // namespace

std::vector<BatchJob> parse_jobs(std::string_view csv_text) {
  Grid rows;
  try {
    rows = parse_csv(csv_text);
  } catch (const std::exception& e) {
    throw JobsFileError(std::string("jobs file: ") + e.what());
  }
  std::vector<BatchJob> jobs;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const int line = static_cast<int>(r) + 1;
    if (is_blank(row) || field(row, 0).rfind('#', 0) == 0) continue;
    if (r == 0 && text::lower(field(row, 0)).rfind("router", 0) == 0) continue;
    if (row.size() > 11) bad(line, 10, "the line has more than 11 fields");

    BatchJob job;
    job.line = line;
    RunInputs& in = job.inputs;
    in.router_address = field(row, 0);
    if (in.router_address.empty()) bad(line, 0, "missing");
    in.router_port = field(row, 1).empty() ? "22" : field(row, 1);
    in.router_user = field(row, 2).empty() ? "root" : field(row, 2);
    job.password_variable = field(row, 3);
    if (job.password_variable.empty()) bad(line, 3, "missing");
    const auto practice = practice_named(field(row, 4));
    if (!practice) bad(line, 4, "\"" + field(row, 4) + "\" is not V4 or V3");
    in.practice = *practice;
    const auto device = device_named(field(row, 5));
    if (!device) bad(line, 5, "\"" + field(row, 5) + "\" is not AX7501, EX5601-T0 or WX5600");
    in.boxes = *device;
    in.sheet_address = sheet_document_id(field(row, 6));
    if (in.sheet_address.empty()) bad(line, 6, "missing");
    in.sheet_page = field(row, 7).empty() ? "cpe-config" : field(row, 7);
    job.save_path = field(row, 8);
    job.privileges = parse_flag(field(row, 9), line, 9);
    job.host_key = field(row, 10);
    if (!job.host_key.empty() && !is_host_key_fingerprint(job.host_key)) {
      bad(line, 10, "\"" + job.host_key + "\" is not a fingerprint SHA256:...");
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

void resolve_passwords(std::vector<BatchJob>& jobs) {
  for (BatchJob& job : jobs) {
    const char* value = std::getenv(job.password_variable.c_str());
    if (!value) {
      throw JobsFileError("jobs file line " + std::to_string(job.line) +
                          ": the password variable " + job.password_variable + " is not set");
    }
    job.inputs.router_password = value;
  }
  for (const BatchJob& job : jobs) ::unsetenv(job.password_variable.c_str());
}

std::vector<BatchResult> run_batch(const std::vector<BatchJob>& jobs, int parallel,
                                   const std::function<JobReport(const BatchJob&)>& run_one) {
  std::vector<BatchResult> results(jobs.size());
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      results[i] = BatchResult{jobs[i], run_one(jobs[i])};
    }
  };
  const std::size_t threads =
      std::min<std::size_t>(jobs.size(), static_cast<std::size_t>(std::max(parallel, 1)));
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  return results;
}

bool ran_to_its_end(RunOutcome outcome) {
  return outcome == RunOutcome::completed || outcome == RunOutcome::completed_with_problems;
}

int batch_exit_status(const std::vector<BatchResult>& results) {
  bool sheet_problems = false;
  bool run_problems = false;
  for (const BatchResult& r : results) {
    const RunOutcome outcome = r.report.result.outcome;
    if (outcome == RunOutcome::sheet_problems) {
      sheet_problems = true;
    } else if (outcome == RunOutcome::completed_with_problems) {
      run_problems = true;
    } else if (outcome != RunOutcome::completed) {
      return 1;
    }
  }
  if (sheet_problems) return 8;
  return run_problems ? 7 : 0;
}

void print_summary(const std::vector<BatchResult>& results, std::ostream& out) {
  out << std::left << std::setw(6) << "line" << std::setw(28) << "router" << std::setw(18)
      << "outcome" << std::right << std::setw(9) << "seconds"
      << "  file\n";
  int completed = 0;
  int with_problems = 0;
  for (const BatchResult& r : results) {
    const bool ok = ran_to_its_end(r.report.result.outcome);
    completed += ok ? 1 : 0;
    const RunProblems& problems = r.report.result.problems;
    with_problems += ok && problems.total() > 0 ? 1 : 0;
    const std::string router = r.job.inputs.router_address + ":" + r.job.inputs.router_port;
    out << std::left << std::setw(6) << r.job.line << std::setw(28) << router << std::setw(18)
        << outcome_name(r.report.result.outcome) << std::right << std::setw(9) << std::fixed
        << std::setprecision(1) << r.report.seconds << "  "
        << (ok && !r.job.save_path.empty() ? r.job.save_path : "-") << '\n';
    if (!ok) out << "      " << r.report.result.error << '\n';
    if (ok && problems.total() > 0) {
      out << "      problems: " << problems.refused << " refused, " << problems.rejected
          << " not accepted, " << problems.saves_not_confirmed << " saves not confirmed, "
          << problems.index_errors << " index errors\n";
    }
  }
  out << completed << " of " << results.size() << " runs completed";
  if (with_problems > 0) out << ", " << with_problems << " of them with problems";
  out << '\n';
}

std::string batch_report_json(const std::vector<BatchResult>& results) {
  nlohmann::ordered_json jobs = nlohmann::ordered_json::array();
  for (const BatchResult& r : results) {
    const bool ok = ran_to_its_end(r.report.result.outcome);
    const RunProblems& problems = r.report.result.problems;
    nlohmann::ordered_json job;
    job["line"] = r.job.line;
    job["router"] = r.job.inputs.router_address;
    job["port"] = r.job.inputs.router_port;
    job["practice"] = r.job.inputs.practice;
    job["device"] = r.job.inputs.boxes;
    job["outcome"] = outcome_name(r.report.result.outcome);
    job["error"] = r.report.result.error;
    job["problems"] = {{"refused", problems.refused},
                       {"not_accepted", problems.rejected},
                       {"saves_not_confirmed", problems.saves_not_confirmed},
                       {"index_errors", problems.index_errors},
                       {"total", problems.total()}};
    job["seconds"] = std::round(r.report.seconds * 1000) / 1000;
    job["file"] = ok && !r.job.save_path.empty() ? nlohmann::ordered_json(r.job.save_path)
                                                 : nlohmann::ordered_json(nullptr);
    job["transcript"] = r.report.transcript.empty() ? nlohmann::ordered_json(nullptr)
                                                    : nlohmann::ordered_json(r.report.transcript);
    jobs.push_back(std::move(job));
  }
  nlohmann::ordered_json doc;
  doc["jobs"] = std::move(jobs);
  return write_json(doc) + "\n";
}

}  // namespace cpe
