#include "core/cfg_sections/cfg_wan.h"

namespace cpe::cfg_wan {

TranslatorList wifi_functions4() { return {}; }
TranslatorList wifi_functions3() { return {}; }
TranslatorList wifi5_functions4() { return {}; }
TranslatorList wifi5_functions3() { return {}; }

}  // namespace cpe::cfg_wan
