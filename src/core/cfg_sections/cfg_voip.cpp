#include "core/cfg_sections/cfg_voip.h"

#include <algorithm>

#include "core/run_state.h"
#include "core/section_text.h"
#include "core/text_forms.h"

namespace cpe::cfg_voip {
namespace {

std::string when_valid(std::string_view option, std::string_view text) {
  if (is_invalid(text)) return {};
  return std::string(option) + std::string(text);
}

std::string outbound_proxy_entry(const Value& value, RunState& state) {
  return set_outbound_proxy(value.customer_value(), value.comment(), state.voip);
}

std::string nofunc_entry(const Value& value, RunState& /*state*/) { return nofunc(value); }

}  // namespace

bool is_invalid(std::string_view text) {
  const std::string cleaned = text::cleaned(text);
  return std::find(invalids.begin(), invalids.end(), cleaned) != invalids.end();
}

std::string set_service_provider(std::string_view text) {
  return when_valid("cfg sip_sp edit --Index 1 --ProfName ", text);
}

std::string set_local_port(std::string_view text) { return when_valid(" --UserAgentPort ", text); }

std::string set_proxy_port(std::string_view text) {
  return when_valid(" --ProxyServerPort ", text);
}

std::string set_server_address(std::string_view text) {
  return when_valid(" --ProxyServer ", text);
}

std::string set_server_port(std::string_view text) {
  return when_valid(" --ProxyServerPort ", text);
}

std::string set_service_domain(std::string_view text) {
  return when_valid(" --UserAgentDomain ", text);
}

std::string set_rfc_support(std::string_view text) {
  if (is_invalid(text)) return {};
  return text::lower(text) == "true" ? " --Rfc3262Support 1" : " --Rfc3262Support 0";
}

std::string set_flags(std::string_view text) {
  const std::string flags = text::lower(text);
  if (flags == "true") return " --RemoveRouteHeader 1 --ReplaceDialDigit 1";
  if (text::contains(flags, "head")) return " --RemoveRouteHeader 1";
  if (text::contains(flags, "hash")) return " --ReplaceDialDigit 1";
  return {};
}

std::string set_interface_name(std::string_view text) {
  const std::string name = text::lower(text);
  if (text::contains(name, "default")) return " --BoundIfName Any_WAN";
  if (text::contains(name, "any")) return " --BoundIfName Any_WAN";
  if (text::contains(name, "multi")) return " --BoundIfName Multi_WAN";
  return {};
}

std::string set_outbound_proxy(std::string_view proxy, std::string_view port, const State& state) {
  if (state.console) {
    *state.console << "Outbound proxy: " << without_value_marks(proxy)
                   << ", port: " << without_value_marks(port) << '\n';
  }
  if (is_invalid(proxy)) return {};
  return " --OutboundProxy " + std::string(proxy) + " --OutboundProxyPort " + std::string(port);
}

std::string nofunc(const Value& /*value*/) { return {}; }

TranslatorList voip_functions4() {
  static constexpr Translator kList[] = {
      on_text<set_service_provider>, on_text<set_local_port>,
      on_text<set_proxy_port>,       on_text<set_server_address>,
      on_text<set_server_port>,      on_text<set_service_domain>,
      on_text<set_rfc_support>,      on_text<set_flags>,
      on_text<set_interface_name>,   nofunc_entry,
      outbound_proxy_entry,
  };
  return kList;
}

TranslatorList voip_functions3() {
  static constexpr Translator kList[] = {
      on_text<set_service_provider>, on_text<set_local_port>,
      on_text<set_proxy_port>,       on_text<set_server_address>,
      on_text<set_server_port>,      on_text<set_service_domain>,
      on_text<set_rfc_support>,      on_text<set_flags>,
      outbound_proxy_entry,          nofunc_entry,
      on_text<set_interface_name>,
  };
  return kList;
}

}  // namespace cpe::cfg_voip
