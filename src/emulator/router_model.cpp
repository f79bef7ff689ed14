#include "emulator/router_model.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "core/extraction.h"
#include "core/models.h"

namespace cpe {
namespace {

// The emulator's model for each row of the device table, in the table's order.
constexpr auto kRouterModels =
    std::to_array<RouterModel>({RouterModel::ax7501, RouterModel::ex5601_t0, RouterModel::wx5600});
static_assert(kRouterModels.size() == kDeviceProfiles.size(),
              "every device model needs the emulator's rules");

}  // namespace

std::optional<RouterModel> parse_router_model(std::string_view name) {
  const std::string shortened = clean_hostname(name);
  for (std::size_t i = 0; i < kDeviceProfiles.size(); ++i) {
    if (shortened == kDeviceProfiles[i].short_name) return kRouterModels[i];
  }
  return std::nullopt;
}

std::string_view router_model_name(RouterModel model) {
  const auto* const found = std::find(kRouterModels.begin(), kRouterModels.end(), model);
  if (found == kRouterModels.end()) return "";
  return kDeviceProfiles[static_cast<std::size_t>(found - kRouterModels.begin())].short_name;
}

}  // namespace cpe
