#include "cli/jobs_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "cli/password_source.h"
#include "core/models.h"
#include "core/sheet_address.h"
#include "core/text_forms.h"
#include "files/regular_file.h"
#include "run/input_files.h"
#include "run/preflight.h"
#include "settings/settings.h"
#include "sheets/csv_grid.h"
#include "sheets/csv_sheet.h"
#include "sheets/sheet_errors.h"
#include "sheets/sheet_source.h"

namespace cpe {
namespace {

std::string line_name(int line) { return "jobs file line " + std::to_string(line); }

std::string cell_problem(int line, int column, const std::string& what) {
  return "jobs file line " + std::to_string(line) + ", column " + std::to_string(column + 1) +
         " (" + kJobsFileColumns[static_cast<std::size_t>(column)] + "): " + what;
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

std::string field(const Row& row, int column) {
  return static_cast<std::size_t>(column) < row.size() ? row[static_cast<std::size_t>(column)]
                                                       : std::string();
}

std::optional<bool> parse_flag(const std::string& text) {
  const std::string word = text::cleaned(text);
  if (word.empty() || word == "false" || word == "no" || word == "0") return false;
  if (word == "true" || word == "yes" || word == "1") return true;
  return std::nullopt;
}

bool is_blank(const Row& row) {
  return std::all_of(row.begin(), row.end(), [](const std::string& f) { return f.empty(); });
}

// Why a password column is refused, or nothing. Only what reads as a variable name is repeated:
// a technician may have typed the password itself into the column.
std::optional<std::string> password_variable_problem(const std::string& name) {
  if (name.starts_with("CPE_") || name.starts_with("ROUTER_")) return std::nullopt;
  const bool plain = is_plain_variable_name(name);
  const std::string shown = plain ? name : "<name>";
  return (plain ? name : std::string("the variable given")) +
         " may not hold a router password: only variables whose names begin with CPE_ or "
         "ROUTER_ are read (for example CPE_" +
         shown + ")";
}

}  // namespace

std::string read_jobs_file(const std::string& path) {
  try {
    return read_regular_file(path, kMaxJobsFileBytes);
  } catch (const FileReadError& e) {
    throw JobsFileError(std::string("the jobs file: ") + e.what());
  }
}

JobsFileError::JobsFileError(std::vector<std::string> problems)
    : std::runtime_error(joined_lines(problems)), problems_(std::move(problems)) {}

std::vector<BatchJob> parse_jobs(std::string_view csv_text) {
  std::vector<std::string> problems;
  std::vector<BatchJob> jobs = parse_jobs(csv_text, problems);
  if (!problems.empty()) throw JobsFileError(std::move(problems));
  return jobs;
}

std::vector<BatchJob> parse_jobs(std::string_view csv_text, std::vector<std::string>& problems) {
  Grid rows;
  try {
    rows = parse_csv(csv_text);
  } catch (const std::exception& e) {
    problems.push_back(std::string("jobs file: ") + e.what());
    return {};
  }
  std::vector<BatchJob> jobs;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const int line = static_cast<int>(r) + 1;
    if (is_blank(row) || field(row, 0).rfind('#', 0) == 0) continue;
    // Only the heading's own words: a router whose name begins with "router" is a job.
    if (const std::string first = text::lower(field(row, 0));
        r == 0 && (first == "router" || first == "router address")) {
      continue;
    }
    // Every bad cell of the line is named, not only the first.
    const auto bad = [&](int column, const std::string& what) {
      problems.push_back(cell_problem(line, column, what));
    };
    if (row.size() > 11) bad(10, "the line has more than 11 fields");

    BatchJob job;
    job.line = line;
    RunInputs& in = job.inputs;
    in.router_address = field(row, 0);
    if (in.router_address.empty()) bad(0, "missing");
    in.router_port = field(row, 1).empty() ? "22" : field(row, 1);
    in.router_user = field(row, 2).empty() ? "root" : field(row, 2);
    job.password_variable = field(row, 3);
    if (job.password_variable.empty()) {
      bad(3, "missing");
    } else if (const auto problem = password_variable_problem(job.password_variable)) {
      bad(3, *problem);
    }
    if (const auto practice = practice_named(field(row, 4))) {
      in.practice = *practice;
    } else {
      bad(4, "\"" + field(row, 4) + "\" is not V4 or V3");
    }
    if (const auto device = device_named(field(row, 5))) {
      in.boxes = *device;
    } else {
      bad(5, "\"" + field(row, 5) + "\" is not " + device_short_names());
    }
    job.sheet = field(row, 6);
    in.sheet_address = sheet_document_id(job.sheet);
    if (in.sheet_address.empty()) bad(6, "missing");
    in.sheet_page = field(row, 7).empty() ? "cpe-config" : field(row, 7);
    job.save_path = field(row, 8);
    if (const auto privileges = parse_flag(field(row, 9))) {
      job.privileges = *privileges;
    } else {
      bad(9, "\"" + field(row, 9) + "\" is neither true nor false");
    }
    job.host_key = field(row, 10);
    if (!job.host_key.empty() && !is_host_key_fingerprint(job.host_key)) {
      bad(10, "\"" + job.host_key + "\" is not a fingerprint SHA256:...");
    }
    job.fields = row;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<std::string> unset_password_variables(const std::vector<BatchJob>& jobs) {
  std::vector<std::string> problems;
  for (const BatchJob& job : jobs) {
    if (std::getenv(job.password_variable.c_str()) == nullptr) {
      problems.push_back("jobs file line " + std::to_string(job.line) + ": " +
                         unset_variable_text(job.password_variable));
    }
  }
  return problems;
}

void resolve_passwords(std::vector<BatchJob>& jobs) {
  if (auto problems = unset_password_variables(jobs); !problems.empty()) {
    throw JobsFileError(std::move(problems));
  }
  for (BatchJob& job : jobs) {
    job.inputs.router_password = std::getenv(job.password_variable.c_str());
  }
  for (const BatchJob& job : jobs) erase_from_environment(job.password_variable);
}

void check_jobs(const std::vector<BatchJob>& jobs, const AddressLookup& lookup, double timeout_s) {
  std::vector<std::string> problems;
  check_jobs(jobs, problems, lookup, timeout_s, nullptr);
  if (!problems.empty()) throw JobsFileError(std::move(problems));
}

void check_jobs(const std::vector<BatchJob>& jobs, std::vector<std::string>& problems,
                const AddressLookup& lookup, double timeout_s, OutputPaths* outputs) {
  std::map<std::string, int> routers;  // "address:port" for every address of a job -> line
  // No job's dump may replace a job's sheet, whichever line comes first.
  OutputPaths own({});
  OutputPaths& guard = outputs ? *outputs : own;
  for (const BatchJob& job : jobs) {
    for (const NamedFile& sheet :
         sheet_input_file(job.sheet, "the sheet of " + line_name(job.line))) {
      guard.add_input(sheet);
    }
  }
  for (const BatchJob& job : jobs) {
    const RunInputs& in = job.inputs;
    const auto bad = [&](int column, const std::string& what) {
      problems.push_back(cell_problem(job.line, column, what));
    };
    const auto port = port_problem(in.router_port);
    if (port) bad(1, *port);
    // A missing sheet or router is the reading's problem already.
    if (job.sheet == "-") {
      bad(6, "\"-\" (standard input) cannot serve a job: name a .csv file or a Google sheet");
    } else if (const auto problem =
                   job.sheet.empty() ? std::nullopt : sheet_source_problem(job.sheet)) {
      bad(6, *problem);
    } else if (names_sheet_file(job.sheet)) {
      // A sheet file that cannot be read as a page is refused before any router is touched.
      try {
        CsvSheet(job.sheet).read_sheet_grid("", "");
      } catch (const SheetSourceError& e) {
        bad(6, e.what());
      }
    }
    if (!job.save_path.empty()) {
      if (const auto problem =
              guard.check(job.save_path, "the save path of " + line_name(job.line))) {
        bad(8, *problem);
      }
    }
    if (!port && !in.router_address.empty()) {
      std::vector<std::string> addresses = {text::lower(in.router_address)};
      if (const auto numeric = normalised_numeric_address(in.router_address)) {
        addresses = {*numeric};
      } else if (lookup) {
        try {
          addresses = router_addresses(in.router_address, lookup, timeout_s);
        } catch (const AddressLookupError&) {
          // Not found now: its run will say so (a connect failure); the text stands for it here.
        }
      }
      const std::string port_key = ":" + std::to_string(std::stoi(in.router_port));
      for (const std::string& address : addresses) {
        if (const auto [earlier, fresh] = routers.emplace(address + port_key, job.line);
            !fresh && earlier->second != job.line) {
          const std::string same =
              address == text::lower(in.router_address) ? "" : ", which is " + address;
          bad(0, "the same router and port as line " + std::to_string(earlier->second) + " (" +
                     in.router_address + " port " + in.router_port + same +
                     "): two jobs would configure one router at the same time");
          break;
        }
      }
    }
  }
}

}  // namespace cpe
