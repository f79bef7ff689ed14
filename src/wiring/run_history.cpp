#include "wiring/run_history.h"

#include <utility>

#include "core/json_writer.h"
#include "history/workstation.h"

namespace cpe {

RunHistoryCapture::RunHistoryCapture() : after_json_(std::make_shared<std::string>()) {}

void RunHistoryCapture::attach(JobServices& services) const {
  services.recorded_in_history = true;
  services.after_dump_cleaned = [inner = std::move(services.after_dump_cleaned),
                                 kept = after_json_](const DumpTree& dump) {
    if (inner) inner(dump);
    // Each attempt of a job exports anew: the last one's dump is the one that stands.
    *kept = write_compact_json(dump.root());
  };
}

std::optional<RunRecord> RunHistoryCapture::record(
    const RunInputs& inputs, const std::string& sheet, const JobReport& report,
    std::string report_json, std::chrono::system_clock::time_point started) const {
  const RunResult& result = report.result;
  // Logged in: the router's key was met and the login was not refused.
  if (result.outcome == RunOutcome::connect_failed || result.host_key.empty()) return std::nullopt;
  RunRecord record;
  record.run_id = result.run_id;
  record.started = started;
  record.ended = std::chrono::system_clock::now();
  record.report_json = std::move(report_json);
  record.os_user = this_os_user();
  record.workstation = this_workstation();
  record.router = inputs.router_address;
  record.port = inputs.router_port;
  record.device = inputs.target.device->name;
  record.practice = practice_name(inputs.target.practice);
  record.sheet = sheet;
  record.outcome = outcome_name(result.outcome);
  record.router_state = std::string(router_state_name(result.router_state));
  record.host_key = result.host_key;
  record.router_serial = result.router_serial;
  if (!result.sheet_sha256.empty()) record.sheet_sha256 = result.sheet_sha256;
  if (!result.before_dump.empty()) record.before_dump = DumpSource::from_file(result.before_dump);
  if (!after_json_->empty()) record.after_dump = DumpSource::from_text(*after_json_);
  return record;
}

}  // namespace cpe
