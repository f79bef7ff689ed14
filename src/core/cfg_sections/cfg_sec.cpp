#include "core/cfg_sections/cfg_sec.h"

#include "core/text_forms.h"

namespace cpe::cfg_sec {

std::string set_firewall_level(std::string_view firewall_setting) {
  const std::string level = text::lower(firewall_setting);
  if (level == "medium") return " --Level Medium";
  if (level == "high") return " --Level High";
  if (level == "low") return " --Level Low";
  return {};
}

std::string set_DDOS_protection(std::string_view ddos_setting) {
  const std::string ddos = text::lower(ddos_setting);
  if (ddos == "true") return " --enableDos 1";
  if (ddos == "false") return " --enableDos 0";
  return {};
}

TranslatorList security_functions4() {
  static constexpr Translator kList[] = {on_text<set_firewall_level>, on_text<set_DDOS_protection>};
  return kList;
}

// Both template versions list the same two security rows.
TranslatorList security_functions3() { return security_functions4(); }

}  // namespace cpe::cfg_sec
