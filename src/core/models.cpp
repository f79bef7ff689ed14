#include "core/models.h"

#include "core/text_forms.h"

namespace cpe {

std::optional<Practice> practice_named(std::string_view name) {
  for (const Practice practice : {Practice::v4, Practice::v3}) {
    const std::string_view full = practice_name(practice);
    const std::string_view version = full.substr(full.size() - 2);  // "V4"
    if (name == full || text::lower(name) == text::lower(version)) return practice;
  }
  return std::nullopt;
}

const DeviceProfile* device_named(std::string_view name) {
  for (const DeviceProfile& device : kDeviceProfiles) {
    if (name == device.name || text::lower(name) == text::lower(device.short_name)) {
      return &device;
    }
  }
  return nullptr;
}

const DeviceProfile* device_profile(std::string_view name) {
  for (const DeviceProfile& device : kDeviceProfiles) {
    if (name == device.name) return &device;
  }
  return nullptr;
}

std::string device_short_names(std::string_view last, std::string_view between) {
  std::string names;
  for (std::size_t i = 0; i < kDeviceProfiles.size(); ++i) {
    if (i > 0) names += i + 1 == kDeviceProfiles.size() ? last : between;
    names += kDeviceProfiles[i].short_name;
  }
  return names;
}

}  // namespace cpe
