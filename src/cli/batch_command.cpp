// `cpe-configure batch`: one run per line of a jobs file, up to N at a time.
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/display_stream.h"
#include "cli/signal_stop.h"
#include "cli/terminal_operator.h"
#include "files/atomic_write.h"
#include "settings/settings.h"

namespace cpe {

JobServices real_services(const Settings& settings, std::shared_ptr<CancelToken> cancel);

int batch_command(const BatchArgs& args, std::ostream& terminal, std::ostream& err) {
  // The job lines carry routers' error texts: never raw to a terminal.
  DisplayStream out(terminal);
  Settings settings;
  std::vector<BatchJob> jobs;
  try {
    settings = load_settings();
    std::ifstream in(args.jobs_file, std::ios::binary);
    if (!in) throw JobsFileError("cannot read the jobs file " + args.jobs_file);
    std::ostringstream text;
    text << in.rdbuf();
    jobs = parse_jobs(text.str());
    resolve_passwords(jobs);
  } catch (const std::exception& e) {
    err << "cpe-configure batch: " << e.what() << '\n';
    return kUsageError;
  }
  if (jobs.empty()) {
    err << "cpe-configure batch: the jobs file holds no job\n";
    return kUsageError;
  }

  const auto cancel = std::make_shared<CancelToken>();
  const SignalStop stop_on_interrupt(cancel);
  const JobServices services = real_services(settings, cancel);
  std::mutex out_mutex;
  const auto run_one = [&](const BatchJob& job) {
    {
      std::lock_guard lock(out_mutex);
      out << "line " << job.line << ": " << job.inputs.router_address << ":"
          << job.inputs.router_port << " started\n"
          << std::flush;
    }
    TerminalOperator op(out, TerminalStyle{.live = false}, job.privileges, job.save_path,
                        args.force);
    std::ostringstream console;
    JobReport report;
    if (job.host_key.empty()) {
      report = run_job(job.inputs, services, op, console);
    } else {
      Settings pinned = settings;
      pinned.host_keys[job.inputs.router_address] = job.host_key;
      report = run_job(job.inputs, real_services(pinned, cancel), op, console);
    }
    std::lock_guard lock(out_mutex);
    out << "line " << job.line << ": " << job.inputs.router_address << ":" << job.inputs.router_port
        << " " << outcome_name(report.result.outcome);
    if (!report.result.error.empty()) out << ": " << report.result.error;
    out << '\n' << std::flush;
    if (args.verbose) err << console.str();
    return report;
  };
  const std::vector<BatchResult> results = run_batch(jobs, args.parallel, run_one);

  out << '\n';
  print_summary(results, out);
  if (!args.report.empty()) {
    try {
      write_file_atomically(args.report, batch_report_json(results));
    } catch (const FileWriteError& e) {
      err << "cpe-configure batch: the report was not written: " << e.what() << '\n';
      return 1;
    }
  }
  return batch_exit_status(results);
}

}  // namespace cpe
