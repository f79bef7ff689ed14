#include "gui/run_observer.h"

#include <memory>
#include <string>
#include <utility>

namespace cpe {
namespace {

// Passes everything to the router's connection and says once when the first command leaves.
class ObservedDevice : public Device {
 public:
  ObservedDevice(std::unique_ptr<Device> inner, std::function<void()> first_command)
      : inner_(std::move(inner)), first_command_(std::move(first_command)) {}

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
    if (!first_command_) return;
    // Moved out first: the observer is told once, also when it throws.
    const std::function<void()> tell = std::move(first_command_);
    first_command_ = nullptr;
    tell();
  }

  std::unique_ptr<Device> inner_;
  std::function<void()> first_command_;
};

}  // namespace

JobServices observed(JobServices services, RunObserver observer) {
  if (observer.first_command) {
    services.connect =
        [inner = std::move(services.connect), first_command = std::move(observer.first_command)](
            const std::string& address, const std::string& port, const std::string& user,
            const std::string& password) -> std::unique_ptr<Device> {
      return std::make_unique<ObservedDevice>(inner(address, port, user, password), first_command);
    };
  }
  return services;
}

}  // namespace cpe
