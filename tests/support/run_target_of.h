// The run's target that the front ends would resolve from these names ("Best Practice V4" or
// "V4", "Zyxel AX 7501" or "AX7501"), for fixtures that name their template and device.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/run_target.h"

namespace cpe {

inline RunTarget target_of(std::string_view practice, std::string_view device) {
  const auto version = practice_named(practice);
  const DeviceProfile* const model = device_named(device);
  if (!version || model == nullptr) {
    throw std::invalid_argument("no such template or device: " + std::string(practice) + ", " +
                                std::string(device));
  }
  return {.practice = *version, .device = model};
}

}  // namespace cpe
