#include "core/models.h"

#include "core/text_forms.h"

namespace cpe {

std::optional<std::string> practice_named(std::string_view name) {
  for (std::string_view practice : kPractices) {
    const std::string_view version = practice.substr(practice.size() - 2);  // "V4"
    if (name == practice || text::lower(name) == text::lower(version)) {
      return std::string(practice);
    }
  }
  return std::nullopt;
}

std::optional<std::string> device_named(std::string_view name) {
  for (const DeviceProfile& device : kDeviceProfiles) {
    if (name == device.name || text::lower(name) == text::lower(device.short_name)) {
      return std::string(device.name);
    }
  }
  return std::nullopt;
}

const DeviceProfile* device_profile(std::string_view name) {
  for (const DeviceProfile& device : kDeviceProfiles) {
    if (name == device.name) return &device;
  }
  return nullptr;
}

std::string device_short_names(std::string_view last) {
  std::string names;
  for (std::size_t i = 0; i < kDeviceProfiles.size(); ++i) {
    if (i > 0) names += i + 1 == kDeviceProfiles.size() ? last : std::string_view(", ");
    names += kDeviceProfiles[i].short_name;
  }
  return names;
}

}  // namespace cpe
