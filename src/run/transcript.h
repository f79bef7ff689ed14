// A run's transcript: a text file with the start time, the router, every pane line and every
// command with its answer, written as the run goes so a crash keeps what happened until then.
// It is readable by its owner only (file 0600; a folder it creates, 0700), and a new file each
// time: an existing name is never opened, the next free one is taken.
// The tool never writes the password into it; should a router echo a password of at least 8
// characters, every occurrence is masked (a shorter one cannot be told from ordinary text and is
// left alone). Nor does the router's ROM-D dump reach it, which holds the router's own passwords
// and Wi-Fi keys: of the dump command's answer only its size is written. Nor the Google sign-in's
// consent address, whose state and code challenge would let a reader answer the sign-in first.
// Every text is written escaped (core/display_text.h: escaped_for_file), so the file is valid
// UTF-8 without a control character but line feed and tab, and of each text at most 64 KiB is
// kept, followed by "[N bytes not kept]": a router's flood of an answer does not fill the disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "ports/ports.h"
#include "run/configuration_run.h"
#include "secrets/secret_pattern.h"
#include "threads/mutex.h"

namespace cpe {

class Transcript {
 public:
  // Creates a new file in `dir` (made if missing), named after the start time and the router,
  // with "-1", "-2" ... added when the name is taken. Throws std::runtime_error when the file
  // cannot be created.
  Transcript(const std::filesystem::path& dir, const RunInputs& inputs);
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void pane_line(Pane pane, const std::string& text);
  void command(const std::string& command);
  void answer(const std::string& answer);
  void detached(const std::string& command);
  void note(const std::string& text);
  // A message-pane line of the Google sign-in, with every address in it left out.
  void sign_in_notice(const std::string& text);

 private:
  static constexpr long kMaxNameTries = 1'000'000;

  static constexpr std::size_t kMaxKeptBytes = std::size_t{64} << 10;

  void write(const std::string& tag, std::string_view text);

  // The run's thread and a batch's printing thread may write at once: one line at a time.
  Mutex mutex_;
  SecretPattern secret_;        // set once by the constructor; the password itself is not kept
  std::filesystem::path path_;  // set once by the constructor
  int fd_ CPE_GUARDED_BY(mutex_) = -1;
};

// `text` (a router address, a port) as a part of a file name: letters, digits, ".", "-" and "_"
// kept, anything else "_", at most 64 characters; "router" for an empty text.
std::string file_safe_name(std::string_view text);

// Copies every pane line to the transcript, then passes it on.
class TranscriptOperator : public Operator {
 public:
  TranscriptOperator(Operator& inner, Transcript& transcript)
      : inner_(inner), transcript_(transcript) {}
  void insert_message(Pane pane, const std::string& text) override;
  bool is_checked_usergroup() override { return inner_.is_checked_usergroup(); }
  std::string get_save_path() override;
  std::string save_path_after_failure(const std::string& reason) override;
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
