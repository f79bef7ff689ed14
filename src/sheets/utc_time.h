// The UTC time stamps of token.json, in the form Google's client libraries write them:
// "2026-12-24T10:00:00.123456Z" (ISO 8601, UTC, microseconds).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace cpe {

using UtcTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

// Reads "YYYY-MM-DDTHH:MM:SS", optionally followed by '.' and 1 to 9 fraction digits (kept to the
// microsecond), optionally followed by 'Z'. Anything else gives nothing.
std::optional<UtcTime> parse_utc_timestamp(std::string_view text);

// Writes "YYYY-MM-DDTHH:MM:SS.ffffffZ".
std::string format_utc_timestamp(UtcTime time);

}  // namespace cpe
