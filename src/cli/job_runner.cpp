#include "cli/job_runner.h"

#include <chrono>
#include <optional>

#include "run/transcript.h"

namespace cpe {

JobReport run_job(const RunInputs& inputs, const JobServices& services, Operator& op,
                  std::ostream& console) {
  const auto started = std::chrono::steady_clock::now();
  JobReport report;

  std::optional<Transcript> transcript;
  if (!services.settings.transcript_dir.empty()) {
    try {
      transcript.emplace(services.settings.transcript_dir, inputs);
      report.transcript = transcript->path().string();
    } catch (const std::exception& e) {
      op.insert_message(Pane::message, std::string("Transcript not written: ") + e.what());
    }
  }
  std::optional<TranscriptOperator> logged;
  if (transcript) logged.emplace(op, *transcript);
  Operator& run_op = logged ? static_cast<Operator&>(*logged) : op;

  ConnectFn connect = services.connect;
  if (services.cancel) {
    connect = [inner = std::move(connect), cancel = services.cancel](
                  const std::string& address, const std::string& port, const std::string& user,
                  const std::string& password) -> std::unique_ptr<Device> {
      return std::make_unique<CancellableDevice>(inner(address, port, user, password), cancel);
    };
  }
  if (transcript) connect = with_transcript(std::move(connect), *transcript);

  std::unique_ptr<Sheet> sheet;
  try {
    sheet = services.open_sheet(inputs.sheet_address, [&run_op](const std::string& line) {
      run_op.insert_message(Pane::message, line);
    });
  } catch (const std::exception& e) {
    run_op.insert_message(Pane::message, std::string("Run stopped: ") + e.what());
    report.result = {RunOutcome::failed, e.what()};
    return report;
  }
  SleepingPacer pacer(services.settings.pace_scale, services.cancel);
  RunPorts ports{connect, *sheet, run_op, pacer, console};
  RunOptions options;
  options.parking_space_acs_url = services.settings.parking_space_acs_url;

  report.result = do_the_dance(inputs, ports, options);
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return report;
}

int exit_status(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::completed:
      return 0;
    case RunOutcome::failed:
      return 1;
    case RunOutcome::connect_failed:
      return 3;
    case RunOutcome::no_data:
      return 4;
    case RunOutcome::sheet_http_error:
      return 5;
    case RunOutcome::cancelled:
      return 6;
  }
  return 1;
}

const char* outcome_name(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::completed:
      return "completed";
    case RunOutcome::failed:
      return "failed";
    case RunOutcome::connect_failed:
      return "connect failed";
    case RunOutcome::no_data:
      return "no data";
    case RunOutcome::sheet_http_error:
      return "sheet HTTP error";
    case RunOutcome::cancelled:
      return "cancelled";
  }
  return "failed";
}

}  // namespace cpe
