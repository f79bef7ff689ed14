// ACS (TR-069) translators: the arguments of the one "cfg tr69 edit" command (CWMP on/off,
// periodic inform, inform interval, ACS URL, certificate check, bound WAN interface).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/no_value_words.h"
#include "core/translator.h"

namespace cpe::cfg_acs {

struct State {
  // The provider's hosted ACS, sent when the sheet names the parking space. The run copies it
  // from its settings before the ACS section; it is used exactly as it stands.
  std::string parking_space_acs_url;
};

// Cell texts that mean "no value given". Each translator says in which form it compares.
inline constexpr const auto& invalids = kNoValueWords;

// "true" / "false", lower-cased, switch the option on or off; any other text gives empty text.
std::string set_CWMP_active(std::string_view text);
std::string set_inform(std::string_view text);
std::string validate_ACS_certificate(std::string_view text);

// The interval as typed, unless the text lower-cased (blanks kept) is in `invalids`.
std::string set_inform_interval(std::string_view text);

// A URL reference with a non-empty scheme and a non-empty authority ("http://acs" is enough).
// A text that is not a URI reference at all (blanks, an unbalanced "[") is not valid.
bool is_valid_url(std::string_view text);

// The comment, when not empty, is the URL source; otherwise the customer value. The source
// lower-cased equal to "vorlasse parking space" sends the parking-space URL; a valid URL is sent
// as typed; anything else gives empty text.
std::string set_URL(std::string_view customer_value, std::string_view comment, const State& state);

// Binds the service to the WAN interfaces of the comment, or of the customer value when the
// comment is empty. A customer value equal to an entry of `invalids` exactly as typed (case
// counts: "N/A" is not invalid) leaves the binding out.
std::string islocked_interface(std::string_view customer_value, std::string_view comment);

TranslatorList acs_functions4();
TranslatorList acs_functions3();
// The WX 5600 has no bound-interface argument: the sixth row is not consumed.
TranslatorList acs_functions4_5600();

}  // namespace cpe::cfg_acs
