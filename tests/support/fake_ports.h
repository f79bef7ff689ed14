// Recording fakes of the run's ports. All of them write into one shared event list, so a test
// can assert the exact order of pane lines, exec requests and pauses.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ports/ports.h"

namespace cpe::testing {

using Events = std::vector<std::string>;

inline const std::string kSucceeded = "Operation succeeded\n";

class FakeDevice : public Device {
 public:
  explicit FakeDevice(Events& events) : events_(events) {}

  std::string exec(const std::string& command) override {
    events_.push_back("exec " + command);
    if (!fail_on.empty() && command.find(fail_on) != std::string::npos && fail_skips-- <= 0) {
      throw DeviceError("connection dropped");
    }
    if (answer) return answer(command);
    if (command == "zycli cfgdump romd") return "{}";
    return kSucceeded;
  }
  void exec_detached(const std::string& command) override {
    events_.push_back("detached " + command);
  }
  std::string host_key_fingerprint() const override { return fingerprint; }
  void close() override { events_.push_back("close"); }

  std::function<std::string(const std::string&)> answer;
  std::string fail_on;
  int fail_skips = 0;  // requests for `fail_on` that are still answered before one fails
  std::string fingerprint;

 private:
  Events& events_;
};

class FakeOperator : public Operator {
 public:
  explicit FakeOperator(Events& events) : events_(events) {}

  void insert_message(Pane pane, const std::string& text) override {
    events_.push_back((pane == Pane::log ? "log " : "msg ") + text);
    (pane == Pane::log ? log_pane : message_pane) += text + "\n";
  }
  bool is_checked_usergroup() override { return checked; }
  std::string get_save_path() override {
    events_.push_back("save dialog");
    return save_path;
  }
  void progress(int step, int steps, const std::string& title) override {
    progress_steps.push_back(std::to_string(step) + "/" + std::to_string(steps) + " " + title);
  }
  bool go_on_despite_sheet_problems(const std::string& question) override {
    events_.push_back("ask " + question);
    return go_on;
  }

  std::string log_pane;
  std::string message_pane;
  std::vector<std::string> progress_steps;
  bool checked = false;
  std::string save_path;
  bool go_on = false;  // the answer to the sheet check's question

 private:
  Events& events_;
};

class FakePacer : public Pacer {
 public:
  explicit FakePacer(Events& events) : events_(events) {}
  void pause(std::chrono::milliseconds duration) override {
    events_.push_back("pause " + std::to_string(duration.count()));
  }

 private:
  Events& events_;
};

class FakeSheet : public Sheet {
 public:
  explicit FakeSheet(Events& events) : events_(events) {}
  void get_sheet_credentials() override {
    events_.push_back("credentials");
    if (!credentials_error.empty()) throw std::runtime_error(credentials_error);
  }
  Grid read_sheet_grid(const std::string& document_id, const std::string& page) override {
    events_.push_back("read " + document_id + " " + page);
    if (!http_error.empty()) throw SheetHttpError(http_error);
    return grid;
  }

  Grid grid;
  std::string http_error;
  std::string credentials_error;

 private:
  Events& events_;
};

}  // namespace cpe::testing
