// What the history keeps of one run that logged in to a router: the front end fills it in when
// the run has ended and hands it to the recorder (history_recorder.h). The dumps are the cleaned
// dumps of the run; the history removes every secret-named value from them again before they
// are stored (secret_members.h).
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace cpe {

// A dump as the run has it: the JSON text itself, or the file it was written to.
struct DumpSource {
  enum class Kind { none, text, file };
  Kind kind = Kind::none;
  std::string value;  // the JSON text, or the file's path

  static DumpSource from_text(std::string json) { return {Kind::text, std::move(json)}; }
  static DumpSource from_file(std::string path) { return {Kind::file, std::move(path)}; }
  bool given() const { return kind != Kind::none; }
};

struct RunRecord {
  std::string run_id;  // YYYYMMDD-HHMMSS-WORKSTATION-XXXXXXXX
  std::chrono::system_clock::time_point started;
  std::chrono::system_clock::time_point ended;
  // The run's report in the job form of `run --report` (a JSON object); the record's own members
  // are added to it.
  std::string report_json;
  std::string os_user;
  std::string workstation;  // the host name; the branch is workstations/WORKSTATION
  std::string router;       // as the technician wrote it
  std::string port;
  std::string device;        // e.g. "Zyxel AX 7501"
  std::string practice;      // e.g. "Best Practice V4"
  std::string sheet;         // the sheet as named: a file name, an address or a document id
  std::string outcome;       // outcome_name of the run: "completed", "connect failed", ...
  std::string router_state;  // "untouched", "partly configured", "configured"
  std::optional<std::string> host_key;       // "SHA256:..." of the router met
  std::optional<std::string> router_serial;  // SerialNumber of the dump before clearing
  std::optional<std::string> sheet_sha256;   // of the grid as read
  DumpSource before_dump;                    // the dump read before clearing
  DumpSource after_dump;                     // the cleaned dump read at the end
};

}  // namespace cpe
