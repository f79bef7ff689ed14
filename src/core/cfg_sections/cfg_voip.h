// VoIP translators: the SIP service-provider profile command.
// The translators of this module are not built yet: its lists are empty, so its sections stay
// at their default prefix.
#pragma once

#include "core/translator.h"

namespace cpe::cfg_voip {

TranslatorList voip_functions4();
TranslatorList voip_functions3();

}  // namespace cpe::cfg_voip
