#include "core/cfg_sections/cfg_broadband.h"

namespace cpe::cfg_broadband {

TranslatorList wan_set_functions4() { return {}; }
TranslatorList wan_add_functions4() { return {}; }
TranslatorList wan_add_bridge4() { return {}; }
TranslatorList wan_set_functions3() { return {}; }
TranslatorList wan_add_functions3() { return {}; }
TranslatorList wan_add_bridge3() { return {}; }

}  // namespace cpe::cfg_broadband
