#include "core/cfg_sections/cfg_ntp.h"

namespace cpe::cfg_ntp {

TranslatorList ntp_functions4() { return {}; }
TranslatorList ntp_functions3() { return {}; }

}  // namespace cpe::cfg_ntp
