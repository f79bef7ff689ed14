// The time stamps of reports, jobs and history records: UTC to the microsecond, in the form of
// token.json ("2026-12-24T10:00:00.123456Z").
#pragma once

#include <chrono>
#include <string>

namespace cpe {

std::string utc_stamp(std::chrono::system_clock::time_point time);

}  // namespace cpe
