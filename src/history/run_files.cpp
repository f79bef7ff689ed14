#include "history/run_files.h"

#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/dump_tree_reader.h"
#include "core/json_object.h"
#include "core/json_writer.h"
#include "core/single_line_text.h"
#include "history/secret_members.h"

namespace cpe {
namespace {

using Json = nlohmann::ordered_json;

std::tm utc_fields(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  return fields;
}

std::string formatted(std::chrono::system_clock::time_point time, const char* format) {
  const std::tm fields = utc_fields(time);
  char text[64] = {};
  std::strftime(text, sizeof text, format, &fields);
  return text;
}

Json text_or_null(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string dump_text(const DumpSource& source) {
  if (source.kind == DumpSource::Kind::text) return source.value;
  std::ifstream in(source.value, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + source.value);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + source.value);
  return text.str();
}

// The dump as the history stores it, or the reason it cannot be.
std::optional<std::string> stored_dump(const DumpSource& source, std::string_view name,
                                       std::vector<std::string>& notes) {
  if (!source.given()) return std::nullopt;
  try {
    DumpTree tree = read_dump_tree(dump_text(source));
    remove_secret_values(tree);
    return write_json(tree.root(), "\n") + "\n";
  } catch (const JsonReadError& e) {
    notes.push_back(std::string(name) + ": the dump is not JSON (line " + std::to_string(e.line()) +
                    ", column " + std::to_string(e.column()) + ")");
  } catch (const std::exception& e) {
    notes.push_back(std::string(name) + ": " + e.what());
  }
  return std::nullopt;
}

}  // namespace

std::string iso_utc(std::chrono::system_clock::time_point time) {
  return formatted(time, "%Y-%m-%dT%H:%M:%SZ");
}

bool is_run_id(std::string_view text) {
  // YYYYMMDD-HHMMSS- at the front, -XXXXXXXX at the end, a workstation between.
  if (text.size() < 16 + 1 + 9) return false;
  if (!is_digits(text.substr(0, 8)) || text[8] != '-' || !is_digits(text.substr(9, 6)) ||
      text[15] != '-') {
    return false;
  }
  const std::string_view hex = text.substr(text.size() - 8);
  if (text[text.size() - 9] != '-' ||
      hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
    return false;
  }
  const std::string_view workstation = text.substr(16, text.size() - 9 - 16);
  if (workstation.empty() || workstation.front() == '.') return false;
  for (const char c : workstation) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
    if (!fits) return false;
  }
  return workstation.find("..") == std::string_view::npos;
}

std::vector<std::string> run_folder_of(std::string_view run_id) {
  if (!is_run_id(run_id)) {
    throw std::invalid_argument("\"" + single_line(run_id) + "\" is not a RUN-ID");
  }
  return {"runs", std::string(run_id.substr(0, 4)), std::string(run_id.substr(4, 2)),
          std::string(run_id.substr(6, 2)), std::string(run_id)};
}

RunFiles run_files(const RunRecord& record) {
  RunFiles out;
  out.folder = run_folder_of(record.run_id);
  Json run;
  try {
    run = parse_json_object(record.report_json, JsonErrorDetail::position);
  } catch (const JsonObjectError& e) {
    throw std::invalid_argument(std::string("the run's report is ") + e.what());
  }
  const std::optional<std::string> before =
      stored_dump(record.before_dump, kBeforeDumpName, out.notes);
  const std::optional<std::string> after =
      stored_dump(record.after_dump, kAfterDumpName, out.notes);

  // The listing reads these from the report; a report without them takes the record's.
  const auto fill = [&run](const char* key, const std::string& value) {
    if (!run.contains(key) && !value.empty()) run[key] = value;
  };
  fill("router", record.router);
  if (!run.contains("port") && !record.port.empty()) {
    run["port"] = is_digits(record.port) && record.port.size() < 6 ? Json(std::stoi(record.port))
                                                                   : Json(record.port);
  }
  fill("practice", record.practice);
  fill("device", record.device);
  fill("sheet", record.sheet);
  fill("outcome", record.outcome);
  fill("router_state", record.router_state);
  run["run_id"] = record.run_id;
  run["started_at"] = iso_utc(record.started);
  run["ended_at"] = iso_utc(record.ended);
  run["os_user"] = record.os_user;
  run["workstation"] = record.workstation;
  run["host_key"] = text_or_null(record.host_key);
  run["router_serial"] = text_or_null(record.router_serial);
  run["sheet_sha256"] = text_or_null(record.sheet_sha256);
  run["before_dump"] = before ? Json(kBeforeDumpName) : Json(nullptr);
  run["after_dump"] = after ? Json(kAfterDumpName) : Json(nullptr);
  // The report should hold no secret; what a sheet put into a refused command may.
  remove_secret_values(run);

  out.files.push_back({std::string(kRunJsonName), write_json(run, "\n") + "\n"});
  if (before) out.files.push_back({std::string(kBeforeDumpName), *before});
  if (after) out.files.push_back({std::string(kAfterDumpName), *after});
  return out;
}

std::string run_commit_line(const RunRecord& record) {
  return single_line(formatted(record.started, "%Y-%m-%d %H:%M") + " " + record.router + ":" +
                     record.port + " " + record.device + " " + record.practice + " " +
                     record.sheet + ": " + record.outcome + ", " + record.router_state);
}

std::string commit_message(const std::vector<const RunRecord*>& records) {
  if (records.empty()) return "";
  std::string message = run_commit_line(*records.front()) + "\n";
  if (records.size() > 1) {
    message += "\n" + std::to_string(records.size()) + " runs:\n";
    for (const RunRecord* record : records) message += run_commit_line(*record) + "\n";
  }
  return message;
}

}  // namespace cpe
