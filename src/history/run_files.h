// The files of one run in the history, made from its RunRecord: where its folder goes
// (runs/YYYY/MM/DD/RUN-ID), run.json, the two dumps without their secrets, and the line that
// names the run in a commit message. No repository is touched here.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "history/run_record.h"

namespace cpe {

inline constexpr std::string_view kRunJsonName = "run.json";
inline constexpr std::string_view kBeforeDumpName = "before.json";
inline constexpr std::string_view kAfterDumpName = "after.json";

// "2024-05-01T09:30:12Z".
std::string iso_utc(std::chrono::system_clock::time_point time);

// True for a RUN-ID of the form YYYYMMDD-HHMMSS-WORKSTATION-XXXXXXXX (the workstation of
// letters, digits, "-", "_" and "." and 8 lower-case hex digits), so that it can name a folder.
bool is_run_id(std::string_view text);

// The folder of the run inside the history: {"runs", "YYYY", "MM", "DD", RUN-ID}, the date that
// of the RUN-ID (UTC). Throws std::invalid_argument for a text that is no RUN-ID.
std::vector<std::string> run_folder_of(std::string_view run_id);

// One file of a run's folder.
struct RunFile {
  std::string name;
  std::string content;
};

// A run's folder as it is stored, and what could not go in it.
struct RunFiles {
  std::vector<std::string> folder;  // run_folder_of(run_id)
  std::vector<RunFile> files;       // run.json first, then before.json and after.json when given
  std::vector<std::string> notes;   // "before.json: the dump is not JSON ..." for a dump left out
};

// The run's files: the report with os_user, workstation, host_key, router_serial, sheet_sha256,
// before_dump and after_dump (the names of the dump files in the folder, or null), run_id,
// started_at and ended_at added; the dumps written as the dump writer writes them; every secret
// removed. A dump that cannot be read is left out (and named in `notes`). Throws
// std::invalid_argument for a record without a RUN-ID or whose report is not a JSON object.
RunFiles run_files(const RunRecord& record);

// "YYYY-MM-DD HH:MM ROUTER:PORT DEVICE PRACTICE SHEET: OUTCOME, ROUTER_STATE" (UTC, the start),
// on one line.
std::string run_commit_line(const RunRecord& record);

// The message of a commit of `records` (one or more): the first one's line, and when there are
// more, every record's line below it.
std::string commit_message(const std::vector<const RunRecord*>& records);

}  // namespace cpe
