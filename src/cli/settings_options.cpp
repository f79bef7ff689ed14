#include "cli/settings_options.h"

#include <filesystem>

namespace cpe {

Settings settings_from(const SettingsArgs& args, const FolderEnvironment& env) {
  const SettingsFolder folder = find_settings_folder(env);
  std::filesystem::path path = settings_file_of(folder);
  if (!args.path.empty()) {
    path = args.path;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
      throw SettingsError(
          "the settings file " + args.path +
          (std::filesystem::exists(path, error) ? " is not a regular file" : " does not exist"));
    }
  }
  Settings settings = load_named_settings(path, folder, env);
  if (args.connect_timeout_s) settings.connect_timeout_s = *args.connect_timeout_s;
  if (args.answer_timeout_s) settings.answer_timeout_s = *args.answer_timeout_s;
  return settings;
}

std::string option_problem(const NumberRange& range, const std::string& text) {
  return number_in_range(range, text) ? "" : option_range_problem(range, text);
}

}  // namespace cpe
