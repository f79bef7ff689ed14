#include "run/job_host_key.h"

#include <utility>

#include "ports/ports.h"

namespace cpe {
namespace {

// A key the client could not read is named as such, and differs from every key it could.
std::string key_text(const std::string& fingerprint) {
  return fingerprint.empty() ? std::string("unknown") : fingerprint;
}

}  // namespace

std::string host_key_changed_text(const std::string& first, const std::string& now) {
  return "the router's host key changed between attempts (first " + key_text(first) + ", now " +
         key_text(now) + "); no password was sent";
}

std::string host_key_taken_text(const std::string& before, const std::string& now) {
  return "The router's host key changed between attempts (was " + key_text(before) + ", now " +
         key_text(now) + "); taken, as an earlier attempt has cleared the router";
}

void JobHostKey::check(const std::string& fingerprint) {
  if (!first_) {
    first_ = fingerprint;
    last_ = fingerprint;
    return;
  }
  if (fingerprint == *last_) return;
  if (!cleared_) throw HostKeyRefused(host_key_changed_text(*first_, fingerprint));
  news_ = host_key_taken_text(*last_, fingerprint);
  last_ = fingerprint;
  if (fingerprint != *first_) {
    changed_ = true;
    changed_to_ = fingerprint;
  }
}

std::optional<std::string> JobHostKey::take_news() { return std::exchange(news_, std::nullopt); }

}  // namespace cpe
