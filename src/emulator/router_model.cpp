#include "emulator/router_model.h"

#include <string>

#include "core/extraction.h"

namespace cpe {

RouterModel parse_router_model(std::string_view name) {
  const std::string shortened = clean_hostname(name);
  for (const DeviceProfile& device : kDeviceProfiles) {
    if (shortened == device.short_name) return &device;
  }
  return nullptr;
}

}  // namespace cpe
