#include "run/transcript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "core/display_text.h"
#include "core/romd_dump.h"
#include "secrets/secret_pattern.h"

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

// A password this short is ordinary text as often as it is the password ("1", "admin"): masking
// it would garble time stamps, addresses and numbers, and show where the password text stands.
constexpr std::size_t kShortestMaskedPassword = 8;

std::string masked(std::string_view text, const SecretPattern& secret) {
  std::string out;
  std::size_t from = 0;
  for (const std::size_t at : secret.occurrences(text)) {
    out.append(text.substr(from, at - from));
    out += "********";
    from = at + secret.length();
  }
  out.append(text.substr(from));
  return out;
}

// The first `limit` bytes of `text` or fewer: never inside a UTF-8 sequence (the cut would make
// the kept part end in an invalid byte) nor inside an occurrence of the password (whose first
// part would then escape the masking).
std::size_t kept_length(std::string_view text, std::size_t limit, const SecretPattern& secret) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  if (secret.length() > 0) {
    const std::size_t from = cut >= secret.length() ? cut - secret.length() + 1 : 0;
    for (const std::size_t at :
         secret.occurrences(text.substr(from, cut + secret.length() - 1 - from))) {
      if (from + at < cut) cut = from + at;
    }
  }
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// The sign-in's consent address carries the state and the code challenge with the loopback
// port: whoever reads it could answer the redirect before the browser does.
std::string without_addresses(const std::string& text) {
  std::string out;
  std::size_t from = 0;
  while (true) {
    const std::size_t http = text.find("http://", from);
    const std::size_t https = text.find("https://", from);
    const std::size_t at = std::min(http, https);
    if (at == std::string::npos) break;
    std::size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    out += text.substr(from, at - from) + "(address not kept)";
    from = end;
  }
  return out + text.substr(from);
}

// Creates the folders of `dir` that are missing, each readable by its owner only. A folder that
// exists is left as it is: it may be shared.
void make_private_folders(const std::filesystem::path& dir) {
  std::filesystem::path made;
  for (const auto& part : dir) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      throw std::runtime_error("cannot create the transcript folder " + made.string() + ": " +
                               std::strerror(errno));
    }
  }
}

}  // namespace

std::string file_safe_name(std::string_view text) { return file_safe(text); }

Transcript::Transcript(const std::filesystem::path& dir, const RunInputs& inputs)
    : secret_(inputs.router_password.size() >= kShortestMaskedPassword
                  ? SecretPattern(inputs.router_password)
                  : SecretPattern()) {
  make_private_folders(dir);
  const std::string stem = utc_stamp("%Y%m%d-%H%M%S") + "-" + file_safe(inputs.router_address) +
                           "-" + file_safe(inputs.router_port);
  // Created, never opened: a name another run (or anyone else) took first is skipped.
  for (long n = 0; fd_ < 0; ++n) {
    path_ = dir / (stem + (n ? "-" + std::to_string(n) : "") + ".log");
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0 && (errno != EEXIST || n >= kMaxNameTries)) {
      throw std::runtime_error("cannot create the transcript file " + path_.string() + ": " +
                               std::strerror(errno));
    }
  }
  // The process's umask may have taken more than group and others' bits.
  ::fchmod(fd_, 0600);
  write("started", utc_stamp("%Y-%m-%dT%H:%M:%SZ"));
  write("router",
        inputs.router_address + " port " + inputs.router_port + " user " + inputs.router_user);
  write("template", std::string(practice_name(inputs.target.practice)) + ", " +
                        std::string(inputs.target.device->name));
  write("sheet", inputs.sheet_address + " page " + inputs.sheet_page);
}

Transcript::~Transcript() {
  if (fd_ >= 0) ::close(fd_);
}

void Transcript::write(const std::string& tag, std::string_view text) {
  // Router answers, cells and error texts are written as a terminal would show them: no viewer
  // of the file can be driven by them, and the file stays valid UTF-8.
  const std::size_t kept = kept_length(text, kMaxKeptBytes, secret_);
  std::string shown = escaped_for_file(masked(text.substr(0, kept), secret_));
  if (kept < text.size()) {
    if (!shown.ends_with('\n')) shown += '\n';
    shown += "[" + std::to_string(text.size() - kept) + " bytes not kept]";
  }
  const MutexLock lock(mutex_);
  const std::string head = tag + std::string(tag.size() < 7 ? 7 - tag.size() : 0, ' ');
  std::istringstream lines(shown);
  std::string line;
  std::string out;
  bool first = true;
  while (std::getline(lines, line) || first) {
    out += (first ? head : std::string(head.size(), ' ')) + " | " + line + '\n';
    first = false;
  }
  // Written at once, so a crash keeps every line before it; a failed write (a full disk) must
  // not stop the run, which is what the transcript records.
  std::size_t written = 0;
  while (written < out.size()) {
    const ssize_t n = ::write(fd_, out.data() + written, out.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

void Transcript::pane_line(Pane pane, const std::string& text) {
  write(pane == Pane::log ? "log    " : "message", text);
}
void Transcript::command(const std::string& command) { write(">      ", command); }
void Transcript::answer(const std::string& answer) { write("<      ", answer); }
void Transcript::detached(const std::string& command) { write(">&     ", command); }
void Transcript::note(const std::string& text) { write("#      ", text); }
void Transcript::sign_in_notice(const std::string& text) {
  write("message", without_addresses(text));
}

void TranscriptOperator::insert_message(Pane pane, const std::string& text) {
  transcript_.pane_line(pane, text);
  inner_.insert_message(pane, text);
}

std::string TranscriptOperator::save_path_after_failure(const std::string& reason) {
  std::string path = inner_.save_path_after_failure(reason);
  transcript_.note("save path: " + (path.empty() ? std::string("(cancelled)") : path));
  return path;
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
