#include "cli/command_inputs.h"

#include "cli/settings_options.h"
#include "core/models.h"

namespace cpe {

std::optional<TemplateAndDevice> template_and_device(const std::string& command,
                                                     const std::string& practice,
                                                     const std::string& device, std::ostream& err) {
  const auto known_practice = practice_named(practice);
  const auto known_device = device_named(device);
  if (!known_practice) {
    err << "cpe-configure " << command << ": --practice must be V4 or V3\n";
    return std::nullopt;
  }
  if (!known_device) {
    err << "cpe-configure " << command << ": --device must be " << device_short_names() << "\n";
    return std::nullopt;
  }
  return TemplateAndDevice{std::string(*known_practice), std::string(*known_device)};
}

std::optional<Settings> settings_or_refusal(std::ostream& err) {
  try {
    return settings_from({});
  } catch (const SettingsError& e) {
    err << "cpe-configure: " << e.what() << '\n';
    return std::nullopt;
  }
}

}  // namespace cpe
