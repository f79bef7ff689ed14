// ACS (TR-069) translators, continuing the "cfg tr69 edit" command.
// The translators of this module are not built yet: its lists are empty, so its sections stay
// at their default prefix.
#pragma once

#include "core/translator.h"

namespace cpe::cfg_acs {

TranslatorList acs_functions4();
TranslatorList acs_functions3();
TranslatorList acs_functions4_5600();

}  // namespace cpe::cfg_acs
