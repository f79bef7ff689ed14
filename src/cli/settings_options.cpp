#include "cli/settings_options.h"

#include <charconv>
#include <cmath>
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

std::string seconds_option_problem(const std::string& text) {
  double value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value) || value < 0 || value > 86400) {
    return "\"" + text + "\" is not a number of seconds from 0 (no limit) to 86400";
  }
  return "";
}

}  // namespace cpe
