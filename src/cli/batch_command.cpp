// `cpe-configure batch`: one run per line of a jobs file, up to N at a time.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>

#include "cli/batch.h"
#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/display_stream.h"
#include "cli/sheet_check_output.h"
#include "cli/signal_stop.h"
#include "cli/terminal_operator.h"
#include "core/console_label.h"
#include "core/sheet_address.h"
#include "core/single_line_text.h"
#include "core/written_address.h"
#include "files/output_path.h"
#include "history/history_recorder.h"
#include "run/exit_status.h"
#include "run/job_host_key.h"
#include "run/preflight.h"
#include "run/sheet_check_job.h"
#include "settings/settings.h"
#include "settings/settings_folder.h"
#include "threads/mutex.h"
#include "wiring/real_services.h"
#include "wiring/run_history.h"
#include "wiring/sheet_access.h"
#include "wiring/utc_stamp.h"

namespace cpe {

namespace {

// The wait before the first repeat of a job at the router's own pacing; settings.pace_scale
// scales it as it scales every other wait for a router.
constexpr double kRetryBaseDelayS = 2;

// The job lines and, on a terminal, a last line that tells how far the batch is: rewritten in
// place, and moved down under each job line. The job lines (they carry routers' error texts) go
// through `shown`; the terminal's own controls straight to `raw`, the stream under it. Every
// call may come from any worker.
class BatchProgress {
 public:
  // `quiet`: only the line of each job as it ends, and no live line.
  BatchProgress(std::ostream& shown, std::ostream& raw, std::size_t jobs, bool live, bool quiet)
      : shown_(shown), raw_(raw), waiting_(jobs), live_(live && !quiet), quiet_(quiet) {}

  void line(const std::string& text) {
    const MutexLock lock(mutex_);
    if (!quiet_) write(text);
  }
  void started(const std::string& text) {
    const MutexLock lock(mutex_);
    --waiting_;
    ++running_;
    if (!quiet_) write(text);
  }
  void finished(const std::string& text, bool done) {
    const MutexLock lock(mutex_);
    --running_;
    ++(done ? done_ : failed_);
    write(text);
  }
  void not_started(const std::string& text) {
    const MutexLock lock(mutex_);
    --waiting_;
    write(text);
  }
  // True once a line could not be written (the reader of standard output went away): the batch
  // then starts no more jobs, as after a hang-up.
  bool output_lost() const {
    const MutexLock lock(mutex_);
    return lost_;
  }
  // Clears the live line for what comes after the batch.
  void end() {
    const MutexLock lock(mutex_);
    if (live_) raw_ << "\r\x1b[K" << std::flush;
  }

 private:
  void write(const std::string& text) CPE_REQUIRES(mutex_) {
    if (live_) raw_ << "\r\x1b[K" << std::flush;
    shown_ << text << '\n' << std::flush;
    if (!shown_) lost_ = true;
    if (live_) {
      raw_ << "done " << done_ << " / failed " << failed_ << " / running " << running_
           << " / waiting " << waiting_ << std::flush;
    }
  }

  mutable Mutex mutex_;
  std::ostream& shown_ CPE_GUARDED_BY(mutex_);
  std::ostream& raw_ CPE_GUARDED_BY(mutex_);
  std::size_t waiting_ CPE_GUARDED_BY(mutex_);
  std::size_t running_ CPE_GUARDED_BY(mutex_) = 0;
  std::size_t done_ CPE_GUARDED_BY(mutex_) = 0;
  std::size_t failed_ CPE_GUARDED_BY(mutex_) = 0;
  bool lost_ CPE_GUARDED_BY(mutex_) = false;
  const bool live_;
  const bool quiet_;
};

// The reader of `fd` has gone (a pipe whose reader closed it, a terminal that hung up), seen
// without writing: a batch that waits to try a job again writes nothing that would tell it.
bool reader_gone(int fd) {
  pollfd out{fd, 0, 0};
  return poll(&out, 1, 0) > 0 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

std::string seconds_text(double seconds) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(1) << seconds;
  return text.str();
}

std::string now_utc() { return utc_stamp(std::chrono::system_clock::now()); }

// Which of the batch's own files may be written, once checked.
struct BatchOutputs {
  bool checked = false;
  bool report = true;       // false: refused, or not asked for (--check without --report)
  bool failed_jobs = true;  // false: refused, or not asked for
};

// Output files that cannot be written, or would replace a file of the batch (the jobs file, the
// settings files, a job's sheet or save path) or each other: each goes to `problems`, and is
// written by no end of the batch.
void check_output_files(const BatchArgs& args, OutputPaths& outputs, ProblemList& problems,
                        BatchOutputs& writable) {
  writable.checked = true;
  writable.report = !args.check || args.report_given;
  if (writable.report && args.report != "-") {
    if (const auto problem = outputs.check(args.report, "the --report file")) {
      problems.push_back("--report: " + *problem);
      writable.report = false;
    }
  }
  writable.failed_jobs = !args.failed_jobs.empty() && !args.check;
  if (!writable.failed_jobs) return;
  if (const auto problem = outputs.check(args.failed_jobs, "the --failed-jobs file")) {
    problems.push_back("--failed-jobs: " + *problem);
    writable.failed_jobs = false;
  }
}

// The report, to standard output for "-"; false (said on `err`) when it could not be written.
bool write_batch_report(const BatchArgs& args, const std::string& json, std::ostream& report_out,
                        std::ostream& err) {
  if (args.report == "-") {
    report_out << json << std::flush;
    return true;
  }
  try {
    write_output_file(args.report, json);
    return true;
  } catch (const FileWriteError& e) {
    err << "cpe-configure batch: the report was not written: " << e.what() << '\n';
    return false;
  }
}

// A batch refused before any router was touched still leaves its report and failed-jobs file
// saying so, so that neither an earlier batch's report nor its failed jobs are taken for this
// one's.
void write_refused_reports(const BatchArgs& args, const BatchOutputs& writable,
                           const ProblemList& problems, const std::string& started_at,
                           std::ostream& report_out, std::ostream& err) {
  if (writable.report) {
    BatchRun run{started_at, 0, kUsageError};
    run.refused = problems.shown();
    write_batch_report(args, batch_report_json({}, run), report_out, err);
  }
  if (writable.failed_jobs) {
    const std::size_t n = problems.size();
    try {
      write_output_file(args.failed_jobs, failed_jobs_csv({}, args.jobs_file) +
                                              "# the jobs file was refused: " + std::to_string(n) +
                                              (n == 1 ? " problem" : " problems") + "\n");
    } catch (const FileWriteError& e) {
      err << "cpe-configure batch: the failed jobs were not written: " << e.what() << '\n';
    }
  }
}

// batch --check: each job's sheet read and checked as `check` does, a line per job; nothing is
// connected to, no password read, no transcript, history or dump written. The report only when
// --report was given. Exit status as check's: the worst of the jobs (1 a sheet that could not be
// read, 5 an HTTP error, 4 an empty page, 8 problems), else 0.
int check_jobs_sheets(const BatchArgs& args, const std::vector<BatchJob>& jobs,
                      const Settings& settings, const BatchOutputs& writable, std::ostream& out,
                      std::ostream& report_out, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  const std::string started_at = now_utc();
  const JobServices real = real_services(settings, nullptr);
  std::vector<BatchResult> results;
  results.reserve(jobs.size());
  int clean = 0;
  for (const BatchJob& job : jobs) {
    const auto job_started = std::chrono::steady_clock::now();
    const SheetCheckRequest request{.target = job.inputs.target,
                                    .sheet_source = job.sheet,
                                    .document_id = job.inputs.sheet_address,
                                    .page = job.inputs.sheet_page};
    const SheetCheckJob checked = check_sheet_job(
        request, real.open_sheet, [&out](const std::string& line) { out << line << '\n'; },
        settings, real.router_model);
    BatchResult result;
    result.job = job;
    result.started_at = now_utc();
    take_check(result, checked);
    result.report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - job_started).count();
    const std::string name =
        "line " + std::to_string(job.line) + " " +
        single_line(router_and_port(job.inputs.router_address, job.inputs.router_port)) + ": ";
    const int n = checked.check.problems;
    switch (checked.outcome) {
      case RunOutcome::completed:
      case RunOutcome::sheet_problems:
        out << name << "sheet checked, " << n << (n == 1 ? " problem" : " problems") << '\n';
        clean += n == 0 ? 1 : 0;
        break;
      case RunOutcome::no_data:
        out << name << no_data_line(job.sheet, job.inputs.sheet_page) << '\n';
        break;
      default:
        out << name << "sheet not checked: " << single_line(checked.error) << '\n';
        break;
    }
    results.push_back(std::move(result));
  }
  const auto worst = [&results] {
    int status = 0;
    for (const int rank : {1, 5, 4, 8}) {
      for (const BatchResult& r : results) {
        if (exit_status(r.report.result.outcome) == rank) return rank;
      }
    }
    return status;
  };
  int status = worst();
  out << clean << " of " << results.size() << " sheets checked without problems\n" << std::flush;
  if (writable.report) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!write_batch_report(args, batch_report_json(results, {started_at, seconds, status}),
                            report_out, err)) {
      status = exit_status(RunOutcome::failed);
    } else if (args.report != "-") {
      out << "Report: " << args.report << '\n' << std::flush;
    }
  }
  return status;
}

// A job with a Google sheet when there is no way to sign in: refused with the jobs before any
// router is touched; to `problems`. `sign_in_problem` is asked once, for the first such job.
void check_google_credentials(const BatchJob& job, const Settings& settings,
                              std::optional<std::optional<std::string>>& sign_in_problem,
                              ProblemList& problems) {
  // A missing sheet is the reading's problem already.
  if (job.sheet.empty() || names_sheet_file(job.sheet) || job.sheet == "-") return;
  if (!sign_in_problem) {
    sign_in_problem = google_sign_in_problem(settings);
  }
  if (const auto& problem = *sign_in_problem) {
    problems.push_back("jobs file line " + std::to_string(job.line) +
                       ", column 7 (sheet): " + *problem);
  }
}

// Every problem of the jobs file and the options, up to kJobsFileProblemsShown of them named;
// exit status 2.
int refuse_jobs(const ProblemList& problems, std::ostream& err) {
  if (problems.size() == 1) {
    err << "cpe-configure batch: " << problems.shown().front() << "; no router was touched\n";
    return kUsageError;
  }
  for (const std::string& problem : problems.shown()) {
    err << "cpe-configure batch: " << problem << '\n';
  }
  if (problems.size() > problems.shown().size()) {
    err << "cpe-configure batch: and " << problems.size() - problems.shown().size() << " more\n";
  }
  err << "cpe-configure batch: " << problems.size() << " problems; no router was touched\n";
  return kUsageError;
}

}  // namespace

int batch_command(const BatchArgs& args, std::ostream& report_out, std::ostream& err) {
  const std::string refused_at = now_utc();
  // With --report - standard output carries the report alone; the batch's text goes to standard
  // error (already shown safely there), without the live line.
  const bool report_on_out = args.report == "-";
  std::ostream& terminal = report_on_out ? err : report_out;
  // The job lines carry routers' error texts: never raw to a terminal.
  DisplayStream out(terminal);
  Settings settings;
  BatchOutputs writable;
  std::vector<BatchJob> jobs;
  // Every output is checked against every file the batch reads before any router is touched; a
  // FIFO named for one is held open from here to its write.
  std::vector<NamedFile> read_files = settings_input_files(args.settings);
  read_files.push_back({args.jobs_file, "the jobs file"});
  OutputPaths outputs(read_files);
  if (!args.refused_arguments.empty()) {
    ProblemList problems(kJobsFileProblemsShown);
    problems.push_back(args.refused_arguments);
    ProblemList unwritable(0);
    check_output_files(args, outputs, unwritable, writable);
    write_refused_reports(args, writable, problems, refused_at, report_out, err);
    return kUsageError;
  }
  try {
    settings = settings_from(args.settings);
    // Every problem of the file in one pass, so one round of mending puts all of them right.
    ProblemList problems(kJobsFileProblemsShown);
    JobsFileChecks checks;
    checks.lookup = system_lookup;
    checks.timeout_s = settings.connect_timeout_s;
    checks.outputs = &outputs;
    std::optional<std::optional<std::string>> sign_in_problem;
    checks.each_job = [&](const BatchJob& job, ProblemList& found) {
      check_google_credentials(job, settings, sign_in_problem, found);
      // A check reads no password: its variables need not be set yet.
      if (args.check) return;
      if (auto problem = job_password_problem(job, args.allow_empty_password)) {
        found.push_back(std::move(*problem));
      }
    };
    const std::string text = read_jobs_file(args.jobs_file);
    jobs = checked_jobs(text, problems, checks);
    if (jobs.empty() && problems.empty()) throw JobsFileError("the jobs file holds no job");
    check_output_files(args, outputs, problems, writable);
    if (!problems.empty()) {
      write_refused_reports(args, writable, problems, refused_at, report_out, err);
      return refuse_jobs(problems, err);
    }
    if (args.check) {
      return check_jobs_sheets(args, jobs, settings, writable, out, report_out, err);
    }
    resolve_passwords(jobs);
  } catch (const std::exception& e) {
    err << "cpe-configure batch: " << e.what() << "; no router was touched\n";
    ProblemList problems(kJobsFileProblemsShown);
    if (const auto* file_error = dynamic_cast<const JobsFileError*>(&e)) {
      for (const std::string& problem : file_error->problems()) problems.push_back(problem);
    } else {
      problems.push_back(e.what());
    }
    // Outputs the batch did not get to check are checked now, so that none replaces an input.
    if (!writable.checked) {
      ProblemList ignored(0);
      check_output_files(args, outputs, ignored, writable);
    }
    write_refused_reports(args, writable, problems, refused_at, report_out, err);
    return kUsageError;
  }

  const auto batch_started = std::chrono::steady_clock::now();
  const std::string batch_started_at = now_utc();
  ignore_broken_pipes();
  const auto cancel = std::make_shared<CancelToken>();
  // A hang-up stops no running job (some may have cleared their router): it only keeps the
  // waiting ones from starting, and the report is written all the same. The transcript of each
  // job that has cleared its router says so, as a single run's does.
  std::atomic<bool> hung_up{false};
  const SignalStop stop_on_interrupt(cancel, [&hung_up, &cancel] {
    hung_up = true;
    cancel->tell_hang_up();
  });
  if (args.verbose) err << settings_in_use_line(settings) << std::endl;
  BatchProgress progress(out, terminal, jobs.size(), !report_on_out && isatty(STDOUT_FILENO) != 0,
                         args.quiet);
  // Nobody would see the outcome of a repeat that starts now.
  const auto nobody_reads = [&hung_up, &progress] {
    return hung_up || progress.output_lost() || reader_gone(STDOUT_FILENO);
  };
  Mutex err_mutex;  // the workers' --verbose lines, one job's at a time
  const RetryPolicy policy{args.retries, kRetryBaseDelayS * settings.pace_scale};
  // One recorder for the batch: jobs that end together may share a commit.
  std::optional<HistoryRecorder> history;
  if (!settings.history_dir.empty()) {
    history.emplace(HistoryConfig{settings.history_dir, settings.history_remote});
  }

  const auto run_one = [&](const BatchJob& job) {
    const std::string name = "line " + std::to_string(job.line) + ": " +
                             single_line(job.inputs.router_address + ":" + job.inputs.router_port);
    // A stopped batch starts nothing more: the jobs still waiting never connect. Nor does one
    // whose terminal or reader went away: nobody would see the outcome of a new job.
    if (cancel->cancelled() || hung_up || progress.output_lost()) {
      BatchResult result;
      result.job = job;
      result.started = false;
      result.report.result.outcome = RunOutcome::cancelled;
      progress.not_started(name + " not started");
      return result;
    }
    progress.started(name + " started");
    // The job's own connect function: its pin, and the key its attempts must all meet.
    Settings job_settings = settings;
    if (!job.host_key.empty()) job_settings.host_keys[job.inputs.router_address] = job.host_key;
    const auto host_key = std::make_shared<JobHostKey>();
    JobServices job_services = real_services(job_settings, cancel, host_key);
    // The job's attempts share its RUN-ID and its dump before clearing.
    job_services.attempts = std::make_shared<JobAttempts>();
    const auto job_started = std::chrono::system_clock::now();
    const RunHistoryCapture captured;
    if (history) captured.attach(job_services);
    const auto attempt = [&](int) {
      TerminalOperator op(out, TerminalStyle{.live = false}, job.privileges, job.save_path,
                          args.force);
      std::ostringstream console;
      show_console_labels(console);
      JobReport report = run_job(job.inputs, job_services, op, console);
      if (args.verbose) {
        const MutexLock lock(err_mutex);
        std::istringstream lines(console.str());
        for (std::string l; std::getline(lines, l);) {
          err << "line " << job.line << ": " << l << '\n';
        }
        err << std::flush;
      }
      return report;
    };
    std::mt19937_64 random(std::random_device{}());
    RetryHooks hooks;
    hooks.hung_up = nobody_reads;
    hooks.wait_or_stop = [&cancel, &hooks](double seconds, bool until_hang_up) {
      const auto end = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds));
      // A hang-up and a lost output wake no waiter: the wait looks for them every tenth of a
      // second.
      constexpr auto kLook = std::chrono::milliseconds(100);
      while (true) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (cancel->wait_for(std::min<std::chrono::milliseconds>(left, kLook))) return true;
        if (until_hang_up && hooks.hung_up()) return false;
      }
    };
    hooks.jitter = [&random] { return std::uniform_real_distribution<double>(0, 1)(random); };
    hooks.on_retry = [&](int next, double delay, const JobReport& failed) {
      progress.line(name + " " + outcome_name(failed.result.outcome) + ": " +
                    single_line(failed.result.error) + "; attempt " + std::to_string(next) +
                    " of " + std::to_string(policy.retries + 1) + " in " + seconds_text(delay) +
                    " s");
    };
    BatchResult result = run_with_retries(job, policy, attempt, hooks);
    result.host_key = host_key->first();
    result.host_key_changed = host_key->changed();
    result.new_host_key = host_key->changed_to();
    std::string line = name + " " + job_outcome_name(result);
    if (!result.report.result.error.empty()) {
      line += ": " + single_line(result.report.result.error);
    }
    if (result.retry_not_started) line += "; retry: not started";
    // What the router was left as ends the line: "stopped" or "failed" may mean cleared.
    line += std::string("; router ") + router_state_name(result.report.result.router_state);
    progress.finished(line, ran_to_its_end(result.report.result.outcome));
    if (history) {
      const int job_status = exit_status(result.report.result.outcome);
      if (auto record = captured.record(job.inputs, job.sheet, result.report,
                                        run_report_json(result, job_status), job_started)) {
        history->record(std::move(*record));
      }
    }
    return result;
  };
  const std::vector<BatchResult> results = run_jobs(jobs, args.parallel, run_one);
  // The jobs' records are committed while the batch goes on; the end waits for the last ones.
  std::vector<std::string> history_warnings;
  if (history) history_warnings = history->flush(kPushWaitAtExit).warnings;
  progress.end();

  out << '\n';
  print_summary(results, out, args.failed_jobs);
  int status = batch_exit_status(results);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - batch_started).count();
  if (!write_batch_report(args, batch_report_json(results, {batch_started_at, seconds, status}),
                          report_out, err)) {
    status = exit_status(RunOutcome::failed);
  } else if (!report_on_out) {
    out << "Report: " << args.report << '\n';
  }
  if (!args.failed_jobs.empty()) {
    try {
      // Written also when every job completed (a heading alone), so no earlier batch's list is
      // left to be run again; named only when it holds a job.
      write_output_file(args.failed_jobs, failed_jobs_csv(results, args.jobs_file));
      if (batch_totals(results).not_completed() > 0)
        out << "Jobs that did not complete: " << args.failed_jobs << '\n';
    } catch (const FileWriteError& e) {
      err << "cpe-configure batch: the failed jobs were not written: " << e.what() << '\n';
      status = exit_status(RunOutcome::failed);
    }
  }
  for (const std::string& warning : history_warnings) {
    err << "cpe-configure batch: " << warning << '\n';
  }
  out << std::flush;
  return status;
}

}  // namespace cpe
