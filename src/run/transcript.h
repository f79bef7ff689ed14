// A run's transcript: a text file with the start time, the router, every pane line and every
// command with its answer, written as the run goes so a crash keeps what happened until then.
// The password never reaches it: any occurrence in a line is masked before the line is written.
// Nor does the router's ROM-D dump, which holds the router's own passwords and Wi-Fi keys: of the
// dump command's answer only its size is written.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "ports/ports.h"
#include "run/configuration_run.h"

namespace cpe {

class Transcript {
 public:
  // Creates a new file in `dir` (made if missing), named after the start time and the router.
  // Throws std::runtime_error when the file cannot be created.
  Transcript(const std::filesystem::path& dir, const RunInputs& inputs);

  const std::filesystem::path& path() const { return path_; }

  void pane_line(Pane pane, const std::string& text);
  void command(const std::string& command);
  void answer(const std::string& answer);
  void detached(const std::string& command);
  void note(const std::string& text);

 private:
  void write(const std::string& tag, const std::string& text);

  std::mutex mutex_;
  std::string secret_;
  std::filesystem::path path_;
  std::ofstream out_;
};

// Copies every pane line to the transcript, then passes it on.
class TranscriptOperator : public Operator {
 public:
  TranscriptOperator(Operator& inner, Transcript& transcript)
      : inner_(inner), transcript_(transcript) {}
  void insert_message(Pane pane, const std::string& text) override;
  bool is_checked_usergroup() override { return inner_.is_checked_usergroup(); }
  std::string get_save_path() override;
  void progress(int step, int steps, const std::string& title) override {
    inner_.progress(step, steps, title);
  }
  bool go_on_despite_sheet_problems(const std::string& question) override {
    return inner_.go_on_despite_sheet_problems(question);
  }

 private:
  Operator& inner_;
  Transcript& transcript_;
};

// Copies every request and answer to the transcript, but the dump's answer (its size only).
class TranscriptDevice : public Device {
 public:
  TranscriptDevice(std::unique_ptr<Device> inner, Transcript& transcript)
      : inner_(std::move(inner)), transcript_(transcript) {}
  std::string exec(const std::string& command) override;
  void exec_detached(const std::string& command) override;
  std::string host_key_fingerprint() const override { return inner_->host_key_fingerprint(); }
  void close() override;

 private:
  std::unique_ptr<Device> inner_;
  Transcript& transcript_;
};

// A connect function whose devices write into `transcript`.
ConnectFn with_transcript(ConnectFn connect, Transcript& transcript);

}  // namespace cpe
