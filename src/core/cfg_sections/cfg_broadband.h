// Broadband WAN translators: one "cfg wan" command per WAN-type section (Broadband WAN, MGMT,
// IPTV, Bridge, WAN VoIP). `add_broadband` opens the command (add, edit or delete of one WAN
// interface); every other translator appends an argument to it. The run fills the module state
// before these sections and shows and empties `warnings` after them.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/translator.h"
#include "core/value.h"

namespace cpe::cfg_broadband {

struct State {
  // Short device name (AX7501); set by the layout choice.
  std::string hostname;
  // Interface a section configures when its first row's comment names none. Set by the run
  // before each section, and by `add_broadband` whenever a comment names an interface.
  std::string current_default_interface;
  // Names of the WAN interfaces on the device, read once per run before Broadband WAN.
  std::vector<std::string> existing_interfaces;
  // Operator warnings; shown and emptied after each broadband section.
  std::vector<std::string> warnings;
  // Where translators write their diagnostic lines (each ends with a line break), at the moment
  // they run, so they come out between the assembly's own console lines in call order. The run
  // points it at its console before assembling a broadband section; null discards the lines.
  std::ostream* console = nullptr;
};

// The words a cell must equal, after `clean_string`, to switch a setting on or off.
inline constexpr std::array<std::string_view, 5> true_strings = {"true", "1", "ja", "yes",
                                                                 "hostname+interface"};
inline constexpr std::array<std::string_view, 9> false_strings = {
    "false", "0", "null", "nil", "none", "-1", "nei", "nyet", "no"};

// Lower-cased, every blank (the space character only) removed.
std::string clean_string(std::string_view text);
bool is_true(std::string_view text);
bool is_false(std::string_view text);
// The cleaned text is exactly "n/a".
bool not_applicable(std::string_view text);

// Switches of one cell text: a true word gives the "on" argument, a false word the "off"
// argument, anything else empty text. Both option 43 fragments end with a blank.
std::string set_opt43(std::string_view text);
std::string apply_as_default_gateway(std::string_view text);
std::string ipv6_as_default_gateway(std::string_view text);
std::string set_nat(std::string_view text);
std::string set_igmp_proxy(std::string_view text);
// True word: bridged; false word: routed.
std::string set_bridge_mode(std::string_view text);

// The interface command of the value pair (state word, interface name). A non-empty name becomes
// `current_default_interface` first. A true or false word adds the interface, or edits it when
// the name is in `existing_interfaces` (exact comparison); with an empty name the add form names
// the current default interface. "n/a" deletes a named existing interface. The add and edit
// forms end with a blank. Throws IndexError on a plain text.
std::string add_broadband(const Value& value, State& state);
// The edit form of `add_broadband`; empty text unless the state is a true or false word.
// Throws IndexError on a plain text.
std::string edit_broadband(const Value& value);

// DHCP option 60 of the value pair (state word, vendor class). A non-empty comment is the option
// value as typed; with an empty comment, the state word "hostname+interface" makes the value
// `hostname` + "-" + `current_default_interface` and writes a line on `state.console`.
// Throws IndexError on a plain text.
std::string set_opt60(const Value& value, State& state);

// VLAN tagging of the value pair (state word, "Q <id> P <priority>"). The first two runs of ASCII
// digits in the comment are the identifier and the priority, copied as written. A true word
// without any digit in the comment adds a warning and gives empty text. Throws IndexError on a
// plain text.
std::string set_vlan(const Value& value, State& state);

// The IP mode, from substring tests on the cleaned text: both "ipv6" and "ipv4", then "ipv6",
// "ipv4", "true", "stack", "false".
std::string set_ip_dual_stack(std::string_view text);

TranslatorList wan_set_functions4();
TranslatorList wan_add_functions4();
TranslatorList wan_add_bridge4();
TranslatorList wan_set_functions3();
TranslatorList wan_add_functions3();
// No layout uses it; it stays empty.
TranslatorList wan_add_bridge3();

}  // namespace cpe::cfg_broadband
