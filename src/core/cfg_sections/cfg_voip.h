// VoIP translators: the one "cfg sip_sp edit --Index 1" command that configures the router's first
// SIP service-provider profile. Values are tested without case and blanks but copied into the
// command as typed.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "core/no_value_words.h"
#include "core/translator.h"

namespace cpe::cfg_voip {

// The run's console for the module's diagnostic line. nullptr (the default) discards it; the run
// points it at its console before the VoIP section and keeps the stream alive while it is set.
struct State {
  std::ostream* console = nullptr;
};

// Cell texts that mean "no value given", compared after `text::cleaned` by exact equality.
inline constexpr const auto& invalids = kNoValueWords;

bool is_invalid(std::string_view text);

// Value translators: the fixed argument followed by the text as typed, or empty text for an
// invalid value. `set_service_provider` starts the command.
std::string set_service_provider(std::string_view text);
std::string set_local_port(std::string_view text);
std::string set_proxy_port(std::string_view text);
std::string set_server_address(std::string_view text);
// The same option as `set_proxy_port`: with both valid the command carries it twice.
std::string set_server_port(std::string_view text);
std::string set_service_domain(std::string_view text);

// Valid and exactly "true" once lower-cased (blanks kept) gives 1; any other valid text gives 0.
std::string set_rfc_support(std::string_view text);
// "true" sets both flags; otherwise "head" wins over "hash".
std::string set_flags(std::string_view text);
// "default" or "any" bind to Any_WAN, "multi" to Multi_WAN.
std::string set_interface_name(std::string_view text);

// The comment-next-line pair (proxy, port). Prints the pair on `state.console`. A proxy that is
// invalid once cleaned gives empty text, so the command never carries an option without a value.
std::string set_outbound_proxy(std::string_view proxy, std::string_view port, const State& state);

// Consumes a sheet row that no translator reads; accepts a text or a value pair.
std::string nofunc(const Value& value);

// Best Practice V4: sheet rows 77-85 feed the nine text translators, row 86 is consumed by
// `nofunc`, and the comment-next-line pair of rows 87 and 88 feeds `set_outbound_proxy`.
TranslatorList voip_functions4();
// Best Practice V3: sheet rows 66-73 feed provider to flags, the pair of rows 74 and 75 feeds
// `set_outbound_proxy`, row 75 on its own is consumed by `nofunc`, row 76 feeds
// `set_interface_name`.
TranslatorList voip_functions3();

}  // namespace cpe::cfg_voip
