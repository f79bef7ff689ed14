#include "cli/command_inputs.h"

#include "cli/settings_options.h"
#include "core/models.h"
#include "core/sheet_address.h"
#include "run/input_files.h"
#include "run/preflight.h"
#include "wiring/sheet_access.h"

namespace cpe {

std::optional<RunTarget> template_and_device(const std::string& command,
                                             const std::string& practice, const std::string& device,
                                             std::ostream& err) {
  const auto known_practice = practice_named(practice);
  const DeviceProfile* const known_device = device_named(device);
  if (!known_practice) {
    err << "cpe-configure " << command << ": --practice must be V4 or V3\n";
    return std::nullopt;
  }
  if (known_device == nullptr) {
    err << "cpe-configure " << command << ": --device must be " << device_short_names() << "\n";
    return std::nullopt;
  }
  return RunTarget{.practice = *known_practice, .device = known_device};
}

bool names_csv_sheet(const std::string& source) {
  return source == kStandardInputSheet || names_sheet_file(source);
}

std::vector<NamedFile> settings_input_files(const SettingsArgs& args) {
  const SettingsFolder folder = find_settings_folder(process_folder_environment());
  return settings_input_files(
      args.path.empty() ? settings_file_of(folder) : std::filesystem::path(args.path), folder.dir);
}

std::optional<Settings> settings_or_refusal(std::ostream& err) {
  try {
    return settings_from({});
  } catch (const SettingsError& e) {
    err << "cpe-configure: " << e.what() << '\n';
    return std::nullopt;
  }
}

std::optional<std::string> sheet_input_problem(const std::string& source,
                                               const Settings& settings) {
  if (source == kStandardInputSheet) return std::nullopt;
  if (auto problem = sheet_source_problem(source)) return problem;
  return sign_in_problem_of(settings, source);
}

std::optional<SheetOpener> standard_input_opener(SheetOpener opener, std::istream& in,
                                                 const std::string& command, std::ostream& err) {
  std::string text;
  try {
    text = read_piped_sheet(in);
  } catch (const std::exception& e) {
    err << "cpe-configure " << command << ": " << e.what() << '\n';
    return std::nullopt;
  }
  return with_sheet_text(std::move(opener), std::move(text));
}

SheetOpener with_sheet_text(SheetOpener opener, std::string text) {
  // Shared, not copied, by each opening of the sheet.
  const auto shared = std::make_shared<const std::string>(std::move(text));
  return [opener = std::move(opener), shared](
             const std::string& address,
             std::function<void(const std::string&)> tell_operator) -> std::unique_ptr<Sheet> {
    if (address == kStandardInputSheet) {
      return piped_sheet(*shared);
    }
    return opener(address, std::move(tell_operator));
  };
}

}  // namespace cpe
