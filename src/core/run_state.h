// Everything one configuration run reads and writes besides its ports: the layout map and the
// translator modules' state. Made fresh for every run and dropped at its end, so no run sees
// another run's warnings, flags or layout.
#pragma once

#include "core/cfg_sections/cfg_broadband.h"
#include "core/cfg_sections/cfg_home_networking.h"
#include "core/cfg_sections/cfg_privilege.h"
#include "core/layouts.h"

namespace cpe {

struct RunState {
  LayoutMap traversal_dict;
  cfg_broadband::State broadband;
  cfg_home_networking::State home_networking;
  // The page lists the dump export writes: this run's privilege rows only.
  cfg_privilege::State privileges;
};

}  // namespace cpe
