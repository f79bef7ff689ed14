#include "gui/run_observer.h"

#include <memory>
#include <string>
#include <utility>

#include "core/models.h"

namespace cpe {
namespace {

using PhaseFn = std::function<void(RunPhase)>;

void tell(const PhaseFn& phase, RunPhase entered) {
  if (phase) phase(entered);
}

// Passes everything to the router's connection and says once when the first command leaves.
class ObservedDevice : public Device {
 public:
  ObservedDevice(std::unique_ptr<Device> inner, PhaseFn phase, std::function<void()> first_command)
      : inner_(std::move(inner)),
        phase_(std::move(phase)),
        first_command_(std::move(first_command)) {}

  std::string exec(const std::string& command) override {
    before_command();
    return inner_->exec(command);
  }
  void exec_detached(const std::string& command) override {
    before_command();
    inner_->exec_detached(command);
  }
  std::string host_key_fingerprint() const override { return inner_->host_key_fingerprint(); }
  void close() override { inner_->close(); }

 private:
  void before_command() {
    if (sent_) return;
    sent_ = true;
    if (first_command_) first_command_();
    tell(phase_, RunPhase::clearing_router);
  }

  std::unique_ptr<Device> inner_;
  PhaseFn phase_;
  std::function<void()> first_command_;
  bool sent_ = false;
};

// Passes everything to the sheet and names the phase of each step.
class ObservedSheet : public Sheet {
 public:
  ObservedSheet(std::unique_ptr<Sheet> inner, PhaseFn phase)
      : inner_(std::move(inner)), phase_(std::move(phase)) {}

  void watch_for_stop(StopRequested stop_requested) override {
    inner_->watch_for_stop(std::move(stop_requested));
  }
  void get_sheet_credentials() override {
    tell(phase_, RunPhase::reading_sheet);
    inner_->get_sheet_credentials();
  }
  Grid read_sheet_grid(const std::string& document_id, const std::string& page) override {
    // Also after a sign-in, which showed its own phase.
    tell(phase_, RunPhase::reading_sheet);
    return inner_->read_sheet_grid(document_id, page);
  }

 private:
  std::unique_ptr<Sheet> inner_;
  PhaseFn phase_;
};

}  // namespace

const char* phase_text(RunPhase phase) {
  switch (phase) {
    case RunPhase::connecting:
      return "Connecting";
    case RunPhase::reading_sheet:
      return "Reading the sheet";
    case RunPhase::waiting_for_sign_in:
      return "Waiting for the Google sign-in";
    case RunPhase::checking_sheet:
      return "Checking the sheet";
    case RunPhase::clearing_router:
      return "Clearing the router";
    case RunPhase::saving_dump:
      return "Saving the dump";
  }
  return "";
}

JobServices observed(JobServices services, RunObserver observer) {
  const PhaseFn phase = observer.phase;
  services.connect = [inner = std::move(services.connect), phase,
                      first_command = std::move(observer.first_command)](
                         const std::string& address, const std::string& port,
                         const std::string& user,
                         const std::string& password) -> std::unique_ptr<Device> {
    tell(phase, RunPhase::connecting);
    return std::make_unique<ObservedDevice>(inner(address, port, user, password), phase,
                                            first_command);
  };
  services.open_sheet = [inner = std::move(services.open_sheet), phase](
                            const std::string& address,
                            std::function<void(const std::string&)> tell_operator) {
    // The sheet reader speaks to the operator only during the Google consent.
    auto sign_in_line = [phase, tell_operator = std::move(tell_operator)](const std::string& line) {
      tell(phase, RunPhase::waiting_for_sign_in);
      if (tell_operator) tell_operator(line);
    };
    return std::make_unique<ObservedSheet>(inner(address, std::move(sign_in_line)), phase);
  };
  if (services.router_model) {
    services.router_model = [inner = std::move(services.router_model),
                             phase](const DeviceProfile& model) {
      tell(phase, RunPhase::checking_sheet);
      return inner(model);
    };
  }
  return services;
}

}  // namespace cpe
