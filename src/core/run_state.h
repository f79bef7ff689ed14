// Everything one configuration run reads and writes besides its ports: the layout map and the
// translator modules' state. Made fresh for every run and dropped at its end, so no run sees
// another run's warnings, flags or layout.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "core/cfg_sections/cfg_acl.h"
#include "core/cfg_sections/cfg_acs.h"
#include "core/cfg_sections/cfg_broadband.h"
#include "core/cfg_sections/cfg_home_networking.h"
#include "core/cfg_sections/cfg_ntp.h"
#include "core/cfg_sections/cfg_privilege.h"
#include "core/cfg_sections/cfg_voip.h"
#include "core/cfg_sections/cfg_wan.h"
#include "core/layouts.h"

namespace cpe {

struct RunState {
  LayoutMap traversal_dict;
  cfg_broadband::State broadband;
  cfg_home_networking::State home_networking;
  cfg_wan::State wifi;
  cfg_voip::State voip;
  cfg_acl::State acl;
  cfg_acs::State acs;
  cfg_ntp::State ntp;
  // The page lists the dump export writes: this run's privilege rows only.
  cfg_privilege::State privileges;

  // The operator-warning list of every module that has one: assembly tells from their lengths
  // which warnings one translator added. A module with warnings of its own adds its list here.
  auto warning_lists() const {
    return std::to_array<const std::vector<std::string>*>(
        {&broadband.warnings, &home_networking.warnings, &wifi.warnings, &ntp.warnings});
  }

  // Points every module that writes diagnostic lines at `console` (null discards them).
  void set_console(std::ostream* console) {
    broadband.console = console;
    voip.console = console;
    acl.console = console;
    ntp.console = console;
  }
};

}  // namespace cpe
