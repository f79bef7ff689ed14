// Everything one configuration run reads and writes besides its ports: the layout map and the
// translator modules' state. Made fresh for every run and dropped at its end, so no run sees
// another run's warnings, flags or layout.
#pragma once

#include <ostream>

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

  // Points every module that writes diagnostic lines at `console` (null discards them).
  void set_console(std::ostream* console) {
    broadband.console = console;
    voip.console = console;
    acl.console = console;
    ntp.console = console;
  }
};

}  // namespace cpe
