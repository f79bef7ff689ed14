#include "secrets/secret_pattern.h"

#include <random>

namespace cpe {
namespace {

std::uint64_t byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]) + 1;  // never 0, so a NUL counts
}

}  // namespace

SecretPattern::SecretPattern(std::string_view secret) : length_(secret.size()) {
  if (length_ == 0) return;
  std::random_device random;
  // An odd base: powers of it never become 0 modulo 2^64.
  base_ = ((std::uint64_t{random()} << 32) | random()) | 1u;
  top_power_ = 1;
  for (std::size_t i = 1; i < length_; ++i) top_power_ *= base_;
  for (std::size_t i = 0; i < length_; ++i) hash_ = hash_ * base_ + byte_at(secret, i);
}

std::vector<std::size_t> SecretPattern::occurrences(std::string_view text) const {
  std::vector<std::size_t> found;
  if (length_ == 0 || text.size() < length_) return found;
  std::uint64_t rolling = 0;
  for (std::size_t i = 0; i < length_; ++i) rolling = rolling * base_ + byte_at(text, i);
  std::size_t next_allowed = 0;
  for (std::size_t start = 0;; ++start) {
    if (rolling == hash_ && start >= next_allowed) {
      found.push_back(start);
      next_allowed = start + length_;
    }
    if (start + length_ >= text.size()) break;
    rolling =
        (rolling - byte_at(text, start) * top_power_) * base_ + byte_at(text, start + length_);
  }
  return found;
}

}  // namespace cpe
