#include "run/transcript.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "core/romd_dump.h"

namespace cpe {
namespace {

std::string utc_stamp(const char* format) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::ostringstream out;
  out << std::put_time(&tm, format);
  return out.str();
}

// Router addresses become part of a file name: keep only characters that are safe there.
std::string file_safe(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    out.push_back(safe ? c : '_');
  }
  return out.empty() ? "router" : out.substr(0, 64);
}

std::string masked(std::string text, const std::string& secret) {
  if (secret.empty()) return text;
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
    text.replace(at, secret.size(), "********");
    at += 8;
  }
  return text;
}

}  // namespace

Transcript::Transcript(const std::filesystem::path& dir, const RunInputs& inputs)
    : secret_(inputs.router_password) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const std::string stem = utc_stamp("%Y%m%d-%H%M%S") + "-" + file_safe(inputs.router_address) +
                           "-" + file_safe(inputs.router_port);
  for (int n = 0; n < 1000; ++n) {
    path_ = dir / (stem + (n ? "-" + std::to_string(n) : "") + ".log");
    if (!std::filesystem::exists(path_)) break;
  }
  out_.open(path_, std::ios::out | std::ios::trunc);
  if (!out_) throw std::runtime_error("cannot create the transcript file " + path_.string());
  write("started", utc_stamp("%Y-%m-%dT%H:%M:%SZ"));
  write("router",
        inputs.router_address + " port " + inputs.router_port + " user " + inputs.router_user);
  write("template", inputs.practice + ", " + inputs.boxes);
  write("sheet", inputs.sheet_address + " page " + inputs.sheet_page);
}

void Transcript::write(const std::string& tag, const std::string& text) {
  std::lock_guard lock(mutex_);
  const std::string head = tag + std::string(tag.size() < 7 ? 7 - tag.size() : 0, ' ');
  std::istringstream lines(masked(text, secret_));
  std::string line;
  bool first = true;
  while (std::getline(lines, line) || first) {
    out_ << (first ? head : std::string(head.size(), ' ')) << " | " << line << '\n';
    first = false;
  }
  out_.flush();
}

void Transcript::pane_line(Pane pane, const std::string& text) {
  write(pane == Pane::log ? "log    " : "message", text);
}
void Transcript::command(const std::string& command) { write(">      ", command); }
void Transcript::answer(const std::string& answer) { write("<      ", answer); }
void Transcript::detached(const std::string& command) { write(">&     ", command); }
void Transcript::note(const std::string& text) { write("#      ", text); }

void TranscriptOperator::insert_message(Pane pane, const std::string& text) {
  transcript_.pane_line(pane, text);
  inner_.insert_message(pane, text);
}

std::string TranscriptOperator::get_save_path() {
  std::string path = inner_.get_save_path();
  transcript_.note("save path: " + (path.empty() ? std::string("(cancelled)") : path));
  return path;
}

std::string TranscriptDevice::exec(const std::string& command) {
  transcript_.command(command);
  try {
    std::string answer = inner_->exec(command);
    if (command == kDumpCommand) {
      // The raw dump holds what the saved dump leaves out: the router's login passwords (the SSH
      // password among them) and its Wi-Fi keys.
      transcript_.note(
          "answer of " + std::to_string(answer.size()) +
          " bytes not kept: the ROM-D dump holds the router's passwords and Wi-Fi keys");
    } else {
      transcript_.answer(answer);
    }
    return answer;
  } catch (const std::exception& e) {
    transcript_.note(std::string("request failed: ") + e.what());
    throw;
  }
}

void TranscriptDevice::exec_detached(const std::string& command) {
  transcript_.detached(command);
  inner_->exec_detached(command);
}

void TranscriptDevice::close() {
  transcript_.note("connection closed");
  inner_->close();
}

ConnectFn with_transcript(ConnectFn connect, Transcript& transcript) {
  return [connect = std::move(connect), &transcript](
             const std::string& address, const std::string& port, const std::string& user,
             const std::string& password) -> std::unique_ptr<Device> {
    try {
      auto device = connect(address, port, user, password);
      if (const std::string key = device->host_key_fingerprint(); !key.empty()) {
        transcript.note("connected, host key " + key);
      }
      return std::make_unique<TranscriptDevice>(std::move(device), transcript);
    } catch (const std::exception& e) {
      transcript.note(std::string("connect failed: ") + e.what());
      throw;
    }
  };
}

}  // namespace cpe
