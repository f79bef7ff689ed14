#include "core/layouts.h"

#include <algorithm>

namespace cpe {

TranslatorList TranslatorPick::translators() const {
  if (list == nullptr) return {};
  const TranslatorList all = list();
  return all.first(std::min(count, all.size()));
}

LayoutMap layout_map(const SectionLayouts& layout) {
  LayoutMap map;
  for (const SectionRows& section : layout) {
    map[std::string(section.prefix)] = {
        .start = section.start,
        .end = section.end,
        .comment_rows = {section.comment_rows.begin(), section.comment_rows.end()},
        .functions = section.functions.translators(),
    };
  }
  return map;
}

Sections make_sections() {
  return {
      {"wan", ""},
      {"mgmt", ""},
      {"iptv", ""},
      {"bridge", ""},
      {"wanvoip", ""},
      {"home networking",
       "cfg lan edit --Name Default --EnableDHCP 1 --DHCPType DHCPServer "
       "--DHCP_AutoReserveLanIp 1 --DHCP_LeaseTime 86400"},
      {"wifi", "cfg wlan edit --Band 2.4GHz --MainSSID 1"},
      {"wifi5", "cfg wlan edit --Band 5GHz --MainSSID 1"},
      {"security", "cfg firewall edit"},
      {"voip", ""},
      {"acl", ""},
      {"acs", "cfg tr69 edit"},
      {"ntp", ""},
      {"log", "cfg logset edit"},
  };
}

}  // namespace cpe
