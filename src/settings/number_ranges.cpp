#include "settings/number_ranges.h"

#include <charconv>
#include <cmath>

namespace cpe {

bool in_range(const NumberRange& range, double value) {
  return std::isfinite(value) && value >= range.low && value <= range.high;
}

std::optional<double> number_in_range(const NumberRange& range, std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !in_range(range, value)) {
    return std::nullopt;
  }
  return value;
}

std::string option_range_problem(const NumberRange& range, std::string_view text) {
  return "\"" + std::string(text) + "\" is not " + std::string(range.what);
}

}  // namespace cpe
