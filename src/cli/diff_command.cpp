// `cpe-configure diff`: what changed between two dumps, one line per value by its JSON Pointer
// path, or the same as JSON. The dumps are files, or the runs of the history named by their
// RUN-ID. Its exit status is its own: 0 the same, 1 different, 2 bad input.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/display_stream.h"
#include "cli/history_run_dumps.h"
#include "core/dump_diff.h"
#include "core/dump_to_compare.h"
#include "core/json_writer.h"
#include "core/romd_dump.h"
#include "files/whole_file.h"

namespace cpe {
namespace {

constexpr const char* kWho = "cpe-configure diff: ";
constexpr int kDifferent = 1;

// An argument, a file or a pattern that cannot be compared; the message says which and why.
class DiffInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A dump the command was asked for, and how it is named in messages.
struct DumpSource {
  std::filesystem::path file;
  std::string name;
};

bool names_existing_file(const std::string& argument) {
  std::error_code ec;
  return std::filesystem::exists(argument, ec);
}

// The dump in `source`, or the reason it is none. The messages never quote the file's text.
DumpTree read_dump(const DumpSource& source) {
  std::string text;
  try {
    text = read_whole_file(source.file, kMaxSavedDumpBytes);
  } catch (const FileReadError& e) {
    throw DiffInputError("cannot read " + source.name + ": " + e.what());
  }
  return read_dump_to_compare(std::move(text), source.name);
}

// The two dumps the arguments name: two files or runs (a run stands for its dump read at the
// end), or one run's dumps before and after.
std::pair<DumpSource, DumpSource> sources_of(const std::vector<std::string>& arguments,
                                             const RunDumpLookup& runs) {
  std::vector<bool> is_run;
  is_run.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    is_run.push_back(!names_existing_file(argument) && looks_like_run_id(argument));
  }
  if (arguments.size() == 1 && !is_run[0]) {
    throw DiffInputError(
        "give two dump files, or the RUN-ID of a run to compare its dumps before and after");
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (is_run[i] && !runs) {
      throw DiffInputError("RUN-ID needs the history (set history_dir in settings.json)");
    }
  }
  const auto dump_of_run = [](const std::string& run_id,
                              const std::optional<std::filesystem::path>& file, const char* which) {
    if (!file) throw DiffInputError("run " + run_id + " kept no dump " + which);
    return DumpSource{*file, "the dump " + std::string(which) + " of run " + run_id};
  };
  if (arguments.size() == 1) {
    const RunDumpFiles files = runs(arguments[0]);
    return {dump_of_run(arguments[0], files.before, "before clearing"),
            dump_of_run(arguments[0], files.after, "read at the end")};
  }
  std::vector<DumpSource> sources;
  for (std::size_t i = 0; i < 2; ++i) {
    if (is_run[i]) {
      sources.push_back(dump_of_run(arguments[i], runs(arguments[i]).after, "read at the end"));
    } else {
      sources.push_back({arguments[i], arguments[i]});
    }
  }
  return {sources[0], sources[1]};
}

DiffIgnore read_patterns(const std::vector<std::string>& from_settings,
                         const std::vector<std::string>& from_options) {
  try {
    const DiffIgnore checked(from_settings);
  } catch (const DiffPatternError& e) {
    throw DiffInputError(std::string("setting \"diff_ignore\": ") + e.what());
  }
  try {
    const DiffIgnore checked(from_options);
  } catch (const DiffPatternError& e) {
    throw DiffInputError(std::string("--ignore: ") + e.what());
  }
  std::vector<std::string> all = from_settings;
  all.insert(all.end(), from_options.begin(), from_options.end());
  return DiffIgnore(all);
}

// One line per difference, then the counts; through a display stream, so no key or text of a
// dump drives the terminal.
DiffCounts write_lines(const DumpValue& before, const DumpValue& after, const DiffIgnore& ignore,
                       std::ostream& out) {
  DisplayStream shown(out);
  const DiffCounts counts = walk_dump_differences(
      before, after, ignore,
      [&shown](const DumpDifference& difference) { shown << difference_line(difference) << '\n'; });
  shown << diff_counts_text(counts) << '\n' << std::flush;
  return counts;
}

// {"differences":[...],"changed":N,"added":M,"removed":K}, one difference a line, each value
// whole in the compact form; "old" is left out of an added value, "new" of a removed one.
DiffCounts write_json_report(const DumpValue& before, const DumpValue& after,
                             const DiffIgnore& ignore, std::ostream& out) {
  const auto value = [&out](const DumpValue& v) {
    write_compact_json(v, [&out](std::string_view piece) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      return static_cast<bool>(out);
    });
  };
  out << "{\"differences\":[";
  bool first = true;
  const DiffCounts counts =
      walk_dump_differences(before, after, ignore, [&](const DumpDifference& difference) {
        out << (first ? "\n" : ",\n") << "{\"op\":\"" << diff_op_name(difference.op)
            << "\",\"path\":" << json_string(difference.path);
        first = false;
        if (difference.old_value != nullptr) {
          out << ",\"old\":";
          value(*difference.old_value);
        }
        if (difference.new_value != nullptr) {
          out << ",\"new\":";
          value(*difference.new_value);
        }
        out << '}';
      });
  out << (first ? "]" : "\n]") << ",\"changed\":" << counts.changed << ",\"added\":" << counts.added
      << ",\"removed\":" << counts.removed << "}\n"
      << std::flush;
  return counts;
}

}  // namespace

bool looks_like_run_id(std::string_view text) {
  static const std::regex kRunId(R"(\d{8}-\d{6}-[A-Za-z0-9._-]+-[0-9A-Fa-f]{8})");
  return std::regex_match(text.begin(), text.end(), kRunId);
}

int diff_command(const DiffArgs& args, const RunDumpLookup& runs, std::ostream& out,
                 std::ostream& err) {
  std::optional<Settings> settings = settings_or_refusal(err);
  if (!settings) return kUsageError;
  try {
    const DiffIgnore ignore = read_patterns(settings->diff_ignore, args.ignore);
    std::vector<std::string> arguments{args.before};
    if (args.after) arguments.push_back(*args.after);
    // Without a lookup of the caller's, RUN-IDs come from the history of the settings.
    std::optional<HistoryRunDumps> history;
    RunDumpLookup lookup = runs;
    if (!lookup && !settings->history_dir.empty()) {
      history.emplace(settings->history_dir);
      lookup = [&history](const std::string& run_id) { return (*history)(run_id); };
    }
    const auto [before_source, after_source] = sources_of(arguments, lookup);
    const DumpTree before = read_dump(before_source);
    const DumpTree after = read_dump(after_source);
    const DiffCounts counts = args.format == "json"
                                  ? write_json_report(before.root(), after.root(), ignore, out)
                                  : write_lines(before.root(), after.root(), ignore, out);
    if (!out) {
      err << kWho << "the difference could not be written to standard output\n";
      return kUsageError;
    }
    return counts.equal() ? 0 : kDifferent;
  } catch (const std::runtime_error& e) {
    // Ours, and what the history's lookup says of a run it cannot give.
    err << kWho << e.what() << '\n';
    return kUsageError;
  }
}

}  // namespace cpe
