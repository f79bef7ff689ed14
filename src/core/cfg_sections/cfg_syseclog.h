// System and security log translators, continuing the "cfg logset edit" command.
// The translators of this module are not built yet: its lists are empty, so its sections stay
// at their default prefix.
#pragma once

#include "core/translator.h"

namespace cpe::cfg_syseclog {

TranslatorList log_functions4();
TranslatorList log_functions3();

}  // namespace cpe::cfg_syseclog
