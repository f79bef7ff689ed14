// WiFi translators: the 2.4 GHz and 5 GHz wireless commands.
// The translators of this module are not built yet: its lists are empty, so its sections stay
// at their default prefix.
#pragma once

#include "core/translator.h"

namespace cpe::cfg_wan {

TranslatorList wifi_functions4();
TranslatorList wifi_functions3();
TranslatorList wifi5_functions4();
TranslatorList wifi5_functions3();

}  // namespace cpe::cfg_wan
