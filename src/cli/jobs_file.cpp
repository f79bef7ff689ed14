#include "cli/jobs_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <variant>

#include "cli/name_lookups.h"
#include "cli/password_source.h"
#include "core/models.h"
#include "core/sheet_address.h"
#include "core/text_forms.h"
#include "core/written_address.h"
#include "files/regular_file.h"
#include "run/input_files.h"
#include "run/preflight.h"
#include "settings/settings.h"
#include "wiring/sheet_access.h"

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

const std::string& field(const Row& row, int column) {
  static const std::string kEmpty;
  return static_cast<std::size_t>(column) < row.size() ? row[static_cast<std::size_t>(column)]
                                                       : kEmpty;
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

// An address mistake as a jobs file's line puts it right: the port and the user have columns.
std::string jobs_file_wording(const AddressMistake& mistake) {
  switch (mistake.kind) {
    case AddressMistake::Kind::holds_port:
      return mistake.text + " (in a jobs file: column 2, port)";
    case AddressMistake::Kind::holds_user:
      return mistake.text + " (in a jobs file: column 3, user)";
    default:
      return mistake.text;
  }
}

// The job of record `index` (0: the first), its problems to `problems`; nullopt for a line that
// holds no job (empty, a comment, the heading).
std::optional<BatchJob> job_of(const Row& row, int index, ProblemList& problems) {
  const int line = index + 1;
  if (is_blank(row) || field(row, 0).rfind('#', 0) == 0) return std::nullopt;
  // Only the heading's own words: a router whose name begins with "router" is a job.
  if (const std::string first = text::lower(field(row, 0));
      index == 0 && (first == "router" || first == "router address")) {
    return std::nullopt;
  }
  // Every bad cell of the line is named, not only the first.
  const auto bad = [&](int column, const std::string& what) {
    problems.add([&] { return cell_problem(line, column, what); });
  };
  if (row.size() > 11) bad(10, "the line has more than 11 fields");

  BatchJob job;
  job.line = line;
  RunInputs& in = job.inputs;
  // Slips in the address are the file's problems, found before any name is looked up.
  const auto written = written_router_address(field(row, 0));
  if (const auto* mistake = std::get_if<AddressMistake>(&written)) {
    bad(0, jobs_file_wording(*mistake));
  } else {
    in.router_address = std::get<std::string>(written);
  }
  in.router_port = field(row, 1).empty() ? "22" : field(row, 1);
  in.router_user = field(row, 2).empty() ? "root" : field(row, 2);
  job.password_variable = field(row, 3);
  if (job.password_variable.empty()) {
    bad(3, "missing");
  } else if (const auto problem = password_variable_problem(job.password_variable)) {
    bad(3, *problem);
  }
  if (const auto practice = practice_named(field(row, 4))) {
    in.target.practice = *practice;
  } else {
    bad(4, "\"" + field(row, 4) + "\" is not V4 or V3");
  }
  if (const DeviceProfile* const device = device_named(field(row, 5))) {
    in.target.device = device;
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
  return job;
}

// The name a router address is looked up by, or nothing: an address that is a number, or one
// whose port already refuses it.
std::optional<std::string> name_to_look_up(const std::string& written, const std::string& port) {
  const auto parsed = written_router_address(written);
  const auto* address = std::get_if<std::string>(&parsed);
  if (!address || port_problem(port) || normalised_numeric_address(*address)) return std::nullopt;
  return text::lower(*address);
}

std::optional<std::string> name_to_look_up(const BatchJob& job) {
  return name_to_look_up(job.inputs.router_address, job.inputs.router_port);
}

// The same for record `index` of the file, read as job_of reads it, without making its job.
std::optional<std::string> name_to_look_up(const Row& row, int index) {
  const std::string& address = field(row, 0);
  if (address.empty() || address.front() == '#') return std::nullopt;
  if (index == 0 &&
      (text::lower(address) == "router" || text::lower(address) == "router address")) {
    return std::nullopt;
  }
  return name_to_look_up(address, field(row, 1).empty() ? "22" : field(row, 1));
}

// Distinct names, gathered from lines that may repeat one name millions of times: the list is
// made unique whenever it has doubled, so it holds each name about once.
class DistinctNames {
 public:
  void add(std::string name) {
    names_.push_back(std::move(name));
    if (names_.size() >= 2 * unique_ + 1024) make_unique();
  }
  std::vector<std::string> take() {
    make_unique();
    return std::move(names_);
  }

 private:
  void make_unique() {
    std::sort(names_.begin(), names_.end());
    names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
    unique_ = names_.size();
  }
  std::vector<std::string> names_;
  std::size_t unique_ = 0;
};

// The checks of each job against the file's other jobs: one router and port, one save path.
class CrossCheck {
 public:
  // `answers`: the names looked up; nullptr: a name stands for its text. `outputs` judges the
  // save paths: it knows the jobs' sheets and the batch's other files, and each save path it
  // passes becomes a file the later ones must not name.
  CrossCheck(const NameAnswers* answers, OutputPaths& outputs)
      : answers_(answers), outputs_(outputs) {}

  void check(const BatchJob& job, ProblemList& problems) {
    const RunInputs& in = job.inputs;
    const auto bad = [&](int column, const std::string& what) {
      problems.add([&] { return cell_problem(job.line, column, what); });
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
      if (const auto problem = sheet_file_problem(job.sheet)) bad(6, *problem);
    }
    if (!job.save_path.empty()) {
      if (const auto problem =
              outputs_.check(job.save_path, "the save path of " + line_name(job.line))) {
        bad(8, *problem);
      }
    }
    if (!port && !in.router_address.empty()) check_router(job, problems);
  }

 private:
  void check_router(const BatchJob& job, ProblemList& problems) {
    const RunInputs& in = job.inputs;
    const std::string written = text::lower(in.router_address);
    std::vector<std::string> addresses = {written};
    if (const auto numeric = normalised_numeric_address(in.router_address)) {
      addresses = {*numeric};
    } else if (answers_) {
      std::string problem;
      const std::vector<std::string>* found = answers_->addresses(written, problem);
      if (!found) {
        problems.add([&] { return cell_problem(job.line, 0, problem); });
        return;
      }
      addresses = *found;
    }
    const std::string port_key = ":" + std::to_string(std::stoi(in.router_port));
    for (const std::string& address : addresses) {
      if (const auto [earlier, fresh] = routers_.emplace(address + port_key, job.line);
          !fresh && earlier->second != job.line) {
        problems.add([&, earlier = earlier->second] {
          const std::string same = address == written ? "" : ", which is " + address;
          return cell_problem(job.line, 0,
                              "the same router and port as line " + std::to_string(earlier) + " (" +
                                  in.router_address + " port " + in.router_port + same +
                                  "): two jobs would configure one router at the same time");
        });
        break;
      }
    }
  }

  const NameAnswers* answers_;
  OutputPaths& outputs_;
  std::unordered_map<std::string, int> routers_;  // "address:port" of every job -> line
};

// No job's dump may replace a job's sheet, whichever line comes first.
void add_sheet_inputs(const std::string& sheet, int line, OutputPaths& outputs) {
  for (const NamedFile& file : sheet_input_file(sheet, "the sheet of " + line_name(line))) {
    outputs.add_input(file);
  }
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
    : std::runtime_error(joined_lines(problems)),
      problems_(std::move(problems)),
      count_(problems_.size()) {}

JobsFileError::JobsFileError(const ProblemList& problems)
    : std::runtime_error(
          joined_lines(problems.shown()) +
          (problems.size() > problems.shown().size()
               ? "\nand " + std::to_string(problems.size() - problems.shown().size()) + " more"
               : "")),
      problems_(problems.shown()),
      count_(problems.size()) {}

std::vector<BatchJob> parse_jobs(std::string_view csv_text) {
  ProblemList problems(kJobsFileProblemsShown);
  std::vector<BatchJob> jobs;
  try {
    int index = 0;
    for_each_csv_row(csv_text, [&](Row& row) {
      if (auto job = job_of(row, index++, problems)) jobs.push_back(std::move(*job));
      return true;
    });
  } catch (const std::exception& e) {
    throw JobsFileError(std::string("jobs file: ") + e.what());
  }
  if (!problems.empty()) throw JobsFileError(problems);
  return jobs;
}

std::optional<std::string> job_password_problem(const BatchJob& job, bool allow_empty) {
  const char* value = std::getenv(job.password_variable.c_str());
  const std::string where = "jobs file line " + std::to_string(job.line) + ": ";
  if (value == nullptr) return where + unset_variable_text(job.password_variable);
  if (*value == '\0' && !allow_empty) {
    return where + empty_password_variable_text(job.password_variable);
  }
  return std::nullopt;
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
  ProblemList problems(kJobsFileProblemsShown);
  NameAnswers answers;
  if (lookup) {
    DistinctNames names;
    for (const BatchJob& job : jobs) {
      if (auto name = name_to_look_up(job)) names.add(std::move(*name));
    }
    answers = look_up_names(names.take(), lookup, timeout_s);
  }
  OutputPaths outputs({});
  for (const BatchJob& job : jobs) add_sheet_inputs(job.sheet, job.line, outputs);
  CrossCheck cross(lookup ? &answers : nullptr, outputs);
  for (const BatchJob& job : jobs) cross.check(job, problems);
  if (!problems.empty()) throw JobsFileError(problems);
}

std::vector<BatchJob> checked_jobs(std::string_view csv_text, ProblemList& problems,
                                   const JobsFileChecks& checks) {
  // First the names, all looked up together: a line's check needs its router's addresses; and
  // the sheets, which no line's save path may name.
  OutputPaths own({});
  OutputPaths& outputs = checks.outputs != nullptr ? *checks.outputs : own;
  NameAnswers answers;
  try {
    DistinctNames names;
    int index = 0;
    for_each_csv_row(csv_text, [&](Row& row) {
      if (checks.lookup) {
        if (auto name = name_to_look_up(row, index)) names.add(std::move(*name));
      }
      if (const std::string& sheet = field(row, 6); !sheet.empty()) {
        add_sheet_inputs(sheet, index + 1, outputs);
      }
      ++index;
      return true;
    });
    if (checks.lookup) answers = look_up_names(names.take(), checks.lookup, checks.timeout_s);
  } catch (const std::exception& e) {
    problems.push_back(std::string("jobs file: ") + e.what());
    return {};
  }
  CrossCheck cross(checks.lookup ? &answers : nullptr, outputs);
  std::vector<BatchJob> jobs;
  int index = 0;
  for_each_csv_row(csv_text, [&](Row& row) {
    std::optional<BatchJob> job = job_of(row, index++, problems);
    if (!job) return true;
    cross.check(*job, problems);
    if (checks.each_job) checks.each_job(*job, problems);
    if (problems.empty()) {
      jobs.push_back(std::move(*job));
    } else if (!jobs.empty()) {
      std::vector<BatchJob>().swap(jobs);  // a refused file's jobs are not kept
    }
    return true;
  });
  return jobs;
}

}  // namespace cpe
