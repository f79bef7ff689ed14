#include "gui/chosen_target.h"

#include <optional>
#include <stdexcept>

namespace cpe {

RunTarget chosen_target(const QString& practice, const QString& device) {
  const std::string practice_text = practice.toStdString();
  const std::string device_text = device.toStdString();
  const std::optional<Practice> version = practice_named(practice_text);
  if (!version || practice_name(*version) != practice_text) {
    throw std::logic_error("the window offers a template version it does not know: " +
                           practice_text);
  }
  const DeviceProfile* const model = device_profile(device_text);
  if (model == nullptr) {
    throw std::logic_error("the window offers a device it does not know: " + device_text);
  }
  return {.practice = *version, .device = model};
}

}  // namespace cpe
