// The name of one run, unique across workstations and sortable by time:
// "YYYYMMDD-HHMMSS-WORKSTATION-XXXXXXXX" (UTC time of the run's start, the workstation's host name
// made safe for a file name, 8 random hexadecimal digits). The files a run leaves (its dump before
// clearing, its record in the history) carry it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace cpe {

// `workstation` is made safe for a file name first (file_safe_name rules: letters, digits, ".",
// "-" and "_" kept, anything else "_", at most 64 characters; "workstation" for an empty name).
// `random_hex` must be 8 hexadecimal digits (std::invalid_argument otherwise).
std::string make_run_id(std::chrono::system_clock::time_point utc, std::string_view workstation,
                        std::string_view random_hex);

// This machine's host name ("workstation" when it has none).
std::string workstation_name();

// 8 hexadecimal digits (lower case) from the system's random source (getrandom). Throws
// std::runtime_error when it cannot be read.
std::string random_run_suffix();

// make_run_id for now, this workstation and fresh random digits.
std::string new_run_id();

}  // namespace cpe
