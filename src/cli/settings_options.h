// The settings of a command-line run: settings.json in the settings folder (settings_folder.h), or
// the file that --settings names, with --connect-timeout and --answer-timeout taking the place of
// the file's time-outs.
#pragma once

#include <optional>
#include <string>

#include "settings/number_ranges.h"
#include "settings/settings.h"
#include "settings/settings_folder.h"

namespace cpe {

struct SettingsArgs {
  std::string path;                         // empty: the settings folder's settings.json
  std::optional<double> connect_timeout_s;  // seconds, 0: no limit
  std::optional<double> answer_timeout_s;
};

// The settings `args` ask for, with the settings folder of `env`. A settings file named by
// --settings must exist. Throws SettingsError naming the file and the key.
Settings settings_from(const SettingsArgs& args,
                       const FolderEnvironment& env = process_folder_environment());

// The error text for the value of an option that stands for a number of the settings, empty when
// it lies within the range the settings file has for it too (settings/number_ranges.h).
std::string option_problem(const NumberRange& range, const std::string& text);

}  // namespace cpe
