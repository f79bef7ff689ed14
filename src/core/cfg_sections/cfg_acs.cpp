#include "core/cfg_sections/cfg_acs.h"

namespace cpe::cfg_acs {

TranslatorList acs_functions4() { return {}; }
TranslatorList acs_functions3() { return {}; }
TranslatorList acs_functions4_5600() { return {}; }

}  // namespace cpe::cfg_acs
