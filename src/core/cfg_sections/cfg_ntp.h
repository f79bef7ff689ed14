// NTP translators.
// The translators of this module are not built yet: its lists are empty, so its sections stay
// at their default prefix.
#pragma once

#include "core/translator.h"

namespace cpe::cfg_ntp {

TranslatorList ntp_functions4();
TranslatorList ntp_functions3();

}  // namespace cpe::cfg_ntp
