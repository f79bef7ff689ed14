// Security translators: arguments of the "cfg firewall edit" command (firewall level and
// denial-of-service protection). Stateless.
#pragma once

#include <string>
#include <string_view>

#include "core/translator.h"

namespace cpe::cfg_sec {

std::string set_firewall_level(std::string_view firewall_setting);
std::string set_DDOS_protection(std::string_view ddos_setting);

TranslatorList security_functions4();
TranslatorList security_functions3();

}  // namespace cpe::cfg_sec
