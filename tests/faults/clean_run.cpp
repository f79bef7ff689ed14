#include "clean_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>

#include "fault_support.h"
#include "run/run_job.h"
#include "sheets/csv_sheet.h"
#include "ssh/ssh_device.h"
#include "support/emulator_process.h"
#include "support/run_target_of.h"

namespace cpe::testing {
namespace {

// Counts the requests the run sends, as the emulator will log them: one per exec request.
class CountingDevice : public Device {
 public:
  CountingDevice(std::unique_ptr<Device> inner, std::vector<std::string>& sent)
      : inner_(std::move(inner)), sent_(sent) {}
  std::string exec(const std::string& command) override {
    sent_.push_back(command);
    return inner_->exec(command);
  }
  void exec_detached(const std::string& command) override {
    sent_.push_back(command);
    inner_->exec_detached(command);
  }
  std::string host_key_fingerprint() const override { return inner_->host_key_fingerprint(); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<Device> inner_;
  std::vector<std::string>& sent_;
};

// Notes how many requests were sent when each section began and when the export began.
class SectionOperator : public Operator {
 public:
  SectionOperator(const std::vector<std::string>& sent, std::array<std::size_t, 14>& starts)
      : sent_(sent), starts_(starts) {}
  void insert_message(Pane pane, const std::string& text) override {
    if (pane == Pane::message) message_pane += text + "\n";
  }
  bool is_checked_usergroup() override { return false; }
  std::string get_save_path() override {
    starts_[13] = sent_.size();
    return "";
  }
  void progress(int step, int, const std::string&) override {
    starts_.at(static_cast<std::size_t>(step - 1)) = sent_.size();
  }
  bool go_on_despite_sheet_problems(const std::string&) override { return false; }

  std::string message_pane;

 private:
  const std::vector<std::string>& sent_;
  std::array<std::size_t, 14>& starts_;
};

}  // namespace

const std::string& CleanRun::first_request_holding(const std::string& text) const {
  for (const std::string& request : requests) {
    if (request.find(text) != std::string::npos) return request;
  }
  throw std::logic_error("the clean run sent nothing that holds \"" + text + "\"");
}

CleanRun clean_run(const std::filesystem::path& sheet_csv, const std::filesystem::path& log_path) {
  CleanRun clean;
  std::vector<std::string> sent;
  {
    EmulatorProcess router({"--model", "AX7501", "--log", log_path.string()});
    JobServices services;
    services.settings.pace_scale = 0;
    services.settings.transcript_dir = "";
    const ConnectFn ssh = make_ssh_connect(SshOptions{10, 10});
    services.connect = [&](const std::string& address, const std::string& port,
                           const std::string& user,
                           const std::string& password) -> std::unique_ptr<Device> {
      return std::make_unique<CountingDevice>(ssh(address, port, user, password), sent);
    };
    services.open_sheet = [](const std::string& address, std::function<void(const std::string&)>) {
      return std::make_unique<CsvSheet>(address);
    };
    SectionOperator op(sent, clean.starts);
    std::ostringstream console;
    const RunInputs inputs{.target = target_of("Best Practice V4", "Zyxel AX 7501"),
                           .router_address = "127.0.0.1",
                           .router_port = router.port(),
                           .router_user = "root",
                           .router_password = kEmulatorPassword,
                           .sheet_address = sheet_csv.string(),
                           .sheet_page = "cpe-config"};
    const JobReport report = run_job(inputs, services, op, console);
    EXPECT_EQ(report.result.outcome, RunOutcome::completed) << op.message_pane;
    // The emulator has logged every request once it stopped.
    router.stop();
  }
  clean.requests = read_lines(log_path);
  EXPECT_EQ(clean.requests, sent) << "the log and the requests sent disagree";
  for (std::size_t k = 1; k < clean.starts.size(); ++k) {
    EXPECT_LT(clean.starts[k - 1], clean.starts[k]) << "section " << k << " sent nothing";
  }
  EXPECT_LT(clean.starts[13], clean.requests.size()) << "the export sent nothing";
  return clean;
}

}  // namespace cpe::testing
