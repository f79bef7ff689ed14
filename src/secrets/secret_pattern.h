// Finding where a secret stands in a text without keeping the secret: only its length and a
// hash of it under a base drawn at random are held, and every window of the text of that length
// is hashed as it rolls past. A window whose hash matches is taken for the secret (a chance match
// of other text is as unlikely as 1 in 2^64, and would only mask that text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace cpe {

class SecretPattern {
 public:
  SecretPattern() = default;  // matches nothing
  explicit SecretPattern(std::string_view secret);

  std::size_t length() const { return length_; }
  // Where the secret starts in `text`, left to right, occurrences not overlapping.
  std::vector<std::size_t> occurrences(std::string_view text) const;

 private:
  std::size_t length_ = 0;
  std::uint64_t base_ = 0;
  std::uint64_t top_power_ = 0;  // base_ to the power length_ - 1
  std::uint64_t hash_ = 0;
};

}  // namespace cpe
