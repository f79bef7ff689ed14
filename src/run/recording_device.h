// Keeps every request sent to the device, in order and exactly as sent: what a preview prints and
// what the fuzz checks inspect.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ports/ports.h"

namespace cpe {

class RecordingDevice : public Device {
 public:
  RecordingDevice(std::unique_ptr<Device> inner, std::vector<std::string>& requests)
      : inner_(std::move(inner)), requests_(requests) {}
  std::string exec(const std::string& command) override {
    requests_.push_back(command);
    return inner_->exec(command);
  }
  void exec_detached(const std::string& command) override {
    requests_.push_back(command);
    inner_->exec_detached(command);
  }
  std::string host_key_fingerprint() const override { return inner_->host_key_fingerprint(); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<Device> inner_;
  std::vector<std::string>& requests_;
};

}  // namespace cpe
