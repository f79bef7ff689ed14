#include "run/input_files.h"

#include "core/sheet_address.h"

namespace cpe {

std::vector<NamedFile> settings_input_files(const std::filesystem::path& settings_file,
                                            const std::filesystem::path& folder) {
  const std::filesystem::path file =
      settings_file.empty() ? folder / "settings.json" : settings_file;
  return {{file.string(), "the settings file"},
          {(folder / "credentials.json").string(), "the Google credentials file"},
          {(folder / "token.json").string(), "the Google sign-in token"}};
}

std::vector<NamedFile> settings_input_files(const Settings& settings) {
  return settings_input_files(settings.file, settings.folder);
}

std::vector<NamedFile> sheet_input_file(const std::string& source, const std::string& role) {
  if (!names_sheet_file(source)) return {};
  return {{source, role}};
}

}  // namespace cpe
