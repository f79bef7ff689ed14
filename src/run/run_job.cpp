#include "run/run_job.h"

#include <chrono>
#include <cstdint>
#include <optional>

#include "run/kept_dump.h"
#include "run/run_id.h"
#include "run/transcript.h"
#include "secrets/secret_memory.h"

namespace cpe {
namespace {

// Opens the sheet at the run's first use of it, so the router connection still comes first and a
// sheet that cannot be opened ends the run like any other failure of the sheet reader.
class LazySheet : public Sheet {
 public:
  LazySheet(const SheetOpener& open, std::string address,
            std::function<void(const std::string&)> tell_operator,
            std::shared_ptr<const CancelToken> cancel)
      : open_(open),
        address_(std::move(address)),
        tell_operator_(std::move(tell_operator)),
        cancel_(std::move(cancel)) {}
  void get_sheet_credentials() override {
    try {
      sheet().get_sheet_credentials();
    } catch (const RunCancelled&) {
      stopped();
    }
  }
  Grid read_sheet_grid(const std::string& document_id, const std::string& page) override {
    try {
      return sheet().read_sheet_grid(document_id, page);
    } catch (const RunCancelled&) {
      stopped();
    }
  }

 private:
  Sheet& sheet() {
    if (!sheet_) {
      sheet_ = open_(address_, tell_operator_);
      if (cancel_) sheet_->watch_for_stop([cancel = cancel_] { return cancel->cancelled(); });
    }
    return *sheet_;
  }
  // The sheet reader knows only that the run was stopped: the token knows why (the operator or a
  // hang-up).
  [[noreturn]] void stopped() const {
    if (cancel_) throw RunCancelled(cancel_->stop_text());
    throw RunCancelled();
  }

  const SheetOpener& open_;
  std::string address_;
  std::function<void(const std::string&)> tell_operator_;
  std::shared_ptr<const CancelToken> cancel_;
  std::unique_ptr<Sheet> sheet_;
};

// What begin_clearing registered for this run's transcript, forgotten however the run ends.
struct HangUpNotes {
  explicit HangUpNotes(std::shared_ptr<CancelToken> token) : cancel(std::move(token)) {}
  HangUpNotes(const HangUpNotes&) = delete;
  HangUpNotes& operator=(const HangUpNotes&) = delete;
  ~HangUpNotes() {
    if (cancel && key != 0) cancel->forget_hang_ups(key);
  }
  std::shared_ptr<CancelToken> cancel;
  std::uint64_t key = 0;
};

}  // namespace

JobReport run_job(RunInputs inputs, const JobServices& services, Operator& op,
                  std::ostream& console) {
  const auto started = std::chrono::steady_clock::now();
  JobReport report;
  const std::shared_ptr<JobAttempts> attempts =
      services.attempts ? services.attempts : std::make_shared<JobAttempts>();
  if (attempts->run_id.empty()) attempts->run_id = new_run_id();

  std::optional<Transcript> transcript;
  if (!services.settings.transcript_dir.empty()) {
    try {
      transcript.emplace(services.settings.transcript_dir, inputs);
      report.transcript = transcript->path().string();
    } catch (const std::exception& e) {
      op.insert_message(Pane::message, std::string("Transcript not written: ") + e.what());
    }
  }
  // Declared after the transcript, so it is unregistered before the transcript goes.
  HangUpNotes hang_ups(services.cancel);
  std::optional<TranscriptOperator> logged;
  if (transcript) logged.emplace(op, *transcript);
  Operator& run_op = logged ? static_cast<Operator&>(*logged) : op;

  // The run itself gets no password: only the connection, once, which wipes it after the login.
  auto password = std::make_shared<std::string>(std::move(inputs.router_password));
  wipe(inputs.router_password);
  ConnectFn connect = [inner = services.connect, password](
                          const std::string& address, const std::string& port,
                          const std::string& user, const std::string&) {
    const WipeOnExit wipe_after_login(*password);
    return inner(address, port, user, *password);
  };
  if (services.cancel) {
    connect = [inner = std::move(connect), cancel = services.cancel](
                  const std::string& address, const std::string& port, const std::string& user,
                  const std::string& password) -> std::unique_ptr<Device> {
      try {
        return std::make_unique<CancellableDevice>(inner(address, port, user, password), cancel);
      } catch (const RunCancelled&) {
        throw RunCancelled(cancel->stop_text());  // why it was stopped: the operator or a hang-up
      }
    };
  }
  if (transcript) connect = with_transcript(std::move(connect), *transcript);
  if (services.host_key) {
    // Another key than the last attempt's, taken because the router has been cleared since: said
    // in the message pane (and so in the transcript) before anything is sent.
    connect = [inner = std::move(connect), host_key = services.host_key, &run_op](
                  const std::string& address, const std::string& port, const std::string& user,
                  const std::string& password) {
      std::unique_ptr<Device> device = inner(address, port, user, password);
      if (const auto news = host_key->take_news()) run_op.insert_message(Pane::message, *news);
      return device;
    };
  }

  // The sign-in's lines (the consent address among them) go to the operator's pane, and to the
  // transcript without their addresses.
  LazySheet sheet(
      services.open_sheet, inputs.sheet_address,
      [&op, &transcript](const std::string& line) {
        if (transcript) transcript->sign_in_notice(line);
        op.insert_message(Pane::message, line);
      },
      services.cancel);
  SleepingPacer pacer(services.settings.pace_scale, services.cancel);
  RunPorts ports{connect, sheet, run_op, pacer, console, services.router_model, services.explain};
  if (services.cancel) {
    ports.stop_requested = [cancel = services.cancel] { return cancel->cancelled(); };
    ports.clearing = [cancel = services.cancel, &transcript, &hang_ups] {
      if (!transcript) {
        cancel->begin_clearing();
        return;
      }
      hang_ups.key =
          cancel->begin_clearing([&transcript] { transcript->note(std::string(kHangUpGoesOn)); });
    };
  }
  std::string kept_at;
  if (services.keep_unsaved_dumps) {
    ports.keep_unsaved_dump = [&transcript, &inputs, &kept_at](const DumpContent& content) {
      const std::string fallback = "dump-" + file_safe_name(inputs.router_address) + "-" +
                                   file_safe_name(inputs.router_port);
      kept_at = keep_dump(content, transcript ? transcript->path() : std::filesystem::path(),
                          fallback, state_folder());
      return kept_at;
    };
  }
  RunOptions options;
  options.parking_space_acs_url = services.settings.parking_space_acs_url;
  options.before_dump = services.settings.before_dump;
  options.diff_ignore = services.settings.diff_ignore;
  options.list_problems = services.list_problems;
  if (services.recorded_in_history) options.history_run_id = attempts->run_id;
  // An earlier attempt of the job may have cleared the router: what it kept stands.
  const bool read_before = !attempts->reached_clearing;
  if (!read_before) options.before_dump = BeforeDump::off;
  if (services.keep_before_dump && read_before) {
    ports.keep_before_dump = [&transcript, id = attempts->run_id](const DumpContent& content) {
      std::vector<std::filesystem::path> folders;
      if (transcript) folders.push_back(transcript->path().parent_path());
      folders.push_back(state_folder());
      std::string path = keep_dump_in(content, folders, id + ".before");
      if (transcript) transcript->note("dump before clearing kept in " + path);
      return path;
    };
  }
  ports.before_dump_cleaned = services.before_dump_cleaned;
  ports.after_dump_cleaned = services.after_dump_cleaned;
  ports.clearing = [inner = std::move(ports.clearing), &attempts] {
    if (inner) inner();
    attempts->reached_clearing = true;
  };

  report.result = do_the_dance(inputs, ports, options);
  // A part of the run that saw only that it was stopped (a dump being read) said the operator
  // stopped it; the token knows the true reason (SIGTERM, a hang-up).
  if (services.cancel && report.result.outcome == RunOutcome::cancelled &&
      report.result.error == RunCancelled().what()) {
    report.result.error = services.cancel->stop_text();
  }
  if (services.host_key && report.result.router_state != RouterState::untouched) {
    services.host_key->router_cleared();
  }
  report.result.kept_dump = kept_at;
  report.result.run_id = attempts->run_id;
  if (read_before) {
    attempts->before_dump = report.result.before_dump;
    attempts->router_serial = report.result.router_serial;
  } else {
    report.result.before_dump = attempts->before_dump;
    report.result.router_serial = attempts->router_serial;
  }
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return report;
}

const char* outcome_name(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::completed:
      return "completed";
    case RunOutcome::completed_with_problems:
      return "completed with problems";
    case RunOutcome::sheet_problems:
      return "sheet has problems";
    case RunOutcome::failed:
      return "failed";
    case RunOutcome::connect_failed:
      return "connect failed";
    case RunOutcome::no_data:
      return "no data";
    case RunOutcome::sheet_http_error:
      return "sheet HTTP error";
    case RunOutcome::cancelled:
      return "stopped";
  }
  return "failed";
}

}  // namespace cpe
