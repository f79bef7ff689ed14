// One host key per job: every attempt of a batch job must meet the key the job's first attempt
// met, so that a repeat never sends the password to another machine that answers at the router's
// address. Once an attempt has cleared the router a new key is taken (a reset router answers with
// a new one), and the change is kept for the job's report and transcript.
#pragma once

#include <optional>
#include <string>

namespace cpe {

// "the router's host key changed between attempts (first A, now B); no password was sent"
std::string host_key_changed_text(const std::string& first, const std::string& now);

// The message-pane line of an attempt that took another key than the attempt before it met:
// "The router's host key changed between attempts (was A, now B); taken, as an earlier attempt
// has cleared the router"
std::string host_key_taken_text(const std::string& before, const std::string& now);

// Shared by one job's attempts, which run one after another on the job's thread.
class JobHostKey {
 public:
  // Told each attempt's key after the key exchange, before the password. The first key met is
  // remembered; another one throws HostKeyRefused while the router is untouched, and is taken
  // once an attempt has cleared it.
  void check(const std::string& fingerprint);
  // An attempt has sent, or may have sent, "sys atcd".
  void router_cleared() { cleared_ = true; }
  bool cleared() const { return cleared_; }

  // The first key an attempt met; empty when none met one yet.
  std::string first() const { return first_.value_or(""); }
  // True once an attempt has taken another key than the first one; changed_to() is the last
  // such key.
  bool changed() const { return changed_; }
  const std::string& changed_to() const { return changed_to_; }
  // host_key_taken_text for the attempt that has just taken another key than the attempt before
  // it met; given once.
  std::optional<std::string> take_news();

 private:
  std::optional<std::string> first_;
  std::optional<std::string> last_;
  bool changed_ = false;
  std::string changed_to_;
  bool cleared_ = false;
  std::optional<std::string> news_;
};

}  // namespace cpe
