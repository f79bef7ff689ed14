#include "core/cfg_sections/cfg_voip.h"

namespace cpe::cfg_voip {

TranslatorList voip_functions4() { return {}; }
TranslatorList voip_functions3() { return {}; }

}  // namespace cpe::cfg_voip
