// Broadband WAN translators: one "cfg wan" command per WAN-type section (Broadband WAN, MGMT,
// IPTV, Bridge, WAN VoIP). The module state is filled by the run before these sections.
// The translators are not built yet: the lists are empty, so the sections stay empty.
#pragma once

#include <string>
#include <vector>

#include "core/translator.h"

namespace cpe::cfg_broadband {

struct State {
  // Short device name (AX7501); set by the layout choice.
  std::string hostname;
  // Interface a section configures when its first row's comment names none.
  std::string current_default_interface;
  // Names of the WAN interfaces on the device, read once per run before Broadband WAN.
  std::vector<std::string> existing_interfaces;
  // Operator warnings; shown and emptied after each broadband section.
  std::vector<std::string> warnings;
};

TranslatorList wan_set_functions4();
TranslatorList wan_add_functions4();
TranslatorList wan_add_bridge4();
TranslatorList wan_set_functions3();
TranslatorList wan_add_functions3();
TranslatorList wan_add_bridge3();

}  // namespace cpe::cfg_broadband
