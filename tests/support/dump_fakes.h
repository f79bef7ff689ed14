// Recording fakes of the device and the operator for tests of the dump export: every call lands
// as one line in a shared event list, so a test sees the order of device requests, pane lines and
// operator questions together.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ports/ports.h"

namespace cpe::testing {

using DumpEvents = std::vector<std::string>;

// Answers every exec request with `answer`, or throws DeviceError when `failure` is set.
class DumpFakeDevice : public Device {
 public:
  DumpFakeDevice(DumpEvents& events, std::string answer)
      : events_(events), answer_(std::move(answer)) {}

  std::string failure;

  std::string exec(const std::string& command) override {
    events_.push_back("exec " + command);
    if (!failure.empty()) throw DeviceError(failure);
    return answer_;
  }
  void exec_detached(const std::string& command) override {
    events_.push_back("exec_detached " + command);
  }
  std::string host_key_fingerprint() const override { return {}; }
  void close() override { events_.push_back("close"); }

 private:
  DumpEvents& events_;
  std::string answer_;
};

// Pane lines are recorded as "log: <text>" and "message: <text>".
class DumpFakeOperator : public Operator {
 public:
  DumpFakeOperator(DumpEvents& events, std::string save_path, bool checked)
      : events_(events), save_path_(std::move(save_path)), checked_(checked) {}

  void insert_message(Pane pane, const std::string& text) override {
    events_.push_back((pane == Pane::log ? "log: " : "message: ") + text);
  }
  bool is_checked_usergroup() override {
    events_.push_back("is_checked_usergroup");
    return checked_;
  }
  std::string get_save_path() override {
    events_.push_back("get_save_path");
    return save_path_;
  }
  void progress(int step, int steps, const std::string& title) override {
    events_.push_back("progress " + std::to_string(step) + "/" + std::to_string(steps) + " " +
                      title);
  }
  bool go_on_despite_sheet_problems(const std::string&) override { return false; }
  std::string save_path_after_failure(const std::string& reason) override {
    events_.push_back("asked again: " + reason);
    if (next_paths.empty()) return {};
    std::string next = next_paths.front();
    next_paths.erase(next_paths.begin());
    return next;
  }

  // What the operator answers, in turn, when asked again after a failed write; then nothing.
  std::vector<std::string> next_paths;

 private:
  DumpEvents& events_;
  std::string save_path_;
  bool checked_;
};

}  // namespace cpe::testing
