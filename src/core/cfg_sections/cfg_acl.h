// Service-provider access and remote-management ACL translators.
// The translators of this module are not built yet: its lists are empty, so its sections stay
// at their default prefix.
#pragma once

#include "core/translator.h"

namespace cpe::cfg_acl {

TranslatorList sp_mgmt_functions4();
TranslatorList sp_mgmt_functions3();
TranslatorList acl_functions4();
TranslatorList acl_functions3();
TranslatorList acl_functions4_5600();

}  // namespace cpe::cfg_acl
