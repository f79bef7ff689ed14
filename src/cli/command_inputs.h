// What the commands that run a configuration share before they start: the template and device
// named on the command line, and the settings file, each refused with a message on a fault.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/settings_options.h"
#include "core/run_target.h"
#include "files/output_path.h"
#include "run/run_job.h"
#include "settings/settings.h"

namespace cpe {

// What --sheet takes for the CSV sheet on standard input.
inline constexpr const char* kStandardInputSheet = "-";

// A CSV sheet has one page: a --page typed with one is a mistake, refused with this.
inline constexpr const char* kPageForGoogleOnly = "--page applies to a Google sheet only";

// True when `source` is a CSV sheet: a local file (core/sheet_address.h) or standard input.
bool names_csv_sheet(const std::string& source);

// The names given to --practice and --device; nullopt after "cpe-configure <command>: " and the
// reason on `err` when one is not known.
std::optional<RunTarget> template_and_device(const std::string& command,
                                             const std::string& practice, const std::string& device,
                                             std::ostream& err);

// The settings files that `args` name (settings.json of the settings folder, or the --settings
// file), and credentials.json and token.json of that folder: no output of a command may name one
// (run/input_files.h).
std::vector<NamedFile> settings_input_files(const SettingsArgs& args);

// settings.json of the settings folder (built-in values without one); nullopt after the reason on
// `err` when the file cannot be used.
std::optional<Settings> settings_or_refusal(std::ostream& err);

// Why the sheet named by `source` cannot serve, known before a run starts: a local file that is
// not there or cannot be read, a Google address without its document id, or a Google sheet with
// no way to sign in. nullopt when it can (always for kStandardInputSheet).
std::optional<std::string> sheet_input_problem(const std::string& source, const Settings& settings);

// An opener that serves `text` (a CSV sheet) for kStandardInputSheet and leaves every other
// address to `opener`.
SheetOpener with_sheet_text(SheetOpener opener, std::string text);

// For kStandardInputSheet: reads the sheet from `in` (at most kSheetTextMaxBytes) and gives an
// opener that serves it for that address and leaves every other one to `opener`. nullopt after
// "cpe-configure <command>: " and the reason on `err`.
std::optional<SheetOpener> standard_input_opener(SheetOpener opener, std::istream& in,
                                                 const std::string& command, std::ostream& err);

}  // namespace cpe
