#include "core/cfg_sections/cfg_acl.h"

namespace cpe::cfg_acl {

TranslatorList sp_mgmt_functions4() { return {}; }
TranslatorList sp_mgmt_functions3() { return {}; }
TranslatorList acl_functions4() { return {}; }
TranslatorList acl_functions3() { return {}; }
TranslatorList acl_functions4_5600() { return {}; }

}  // namespace cpe::cfg_acl
