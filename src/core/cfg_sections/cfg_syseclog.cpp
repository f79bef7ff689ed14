#include "core/cfg_sections/cfg_syseclog.h"

namespace cpe::cfg_syseclog {

TranslatorList log_functions4() { return {}; }
TranslatorList log_functions3() { return {}; }

}  // namespace cpe::cfg_syseclog
