// WiFi translators: arguments of the 2.4 GHz and 5 GHz wireless commands, the WMM command that
// interrupts the 2.4 GHz command, and the 2.4 GHz multicast command at the end of the 5 GHz
// section. The SSIDs, the mesh settings and the 802.11 mode are gathered in the module state
// rather than sent; `ssid_injector` writes the gathered SSIDs into a dump.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/no_value_words.h"
#include "core/translator.h"
#include "core/value.h"

namespace cpe {
class DumpTree;
}  // namespace cpe

namespace cpe::cfg_wan {

struct State {
  // Cleared by a "false" one-SSID row and never set again in the run; mesh needs one SSID.
  bool flag_one_ssid = true;
  // The 2.4 GHz and 5 GHz SSIDs of the SSID row.
  std::string flag_ssid;
  std::string flag_ssid5;
  // 802.11 mode texts, appended with nothing between them. Not sent by the run.
  std::string flag_802;
  // Mesh was switched on. Not read by the run.
  bool mesh_flag = false;
  // The mesh command with the arguments gathered so far. Not sent by the run.
  std::string mesh_commands = "cfg wifi_easy_mesh edit";
  // Operator warnings, shown after the WiFi sections.
  std::vector<std::string> warnings;
};

// Words that mean no value is given, compared with the cleaned text.
inline constexpr const auto& invalids = kNoValueWords;

// Lower-cased, every blank (the space character only) removed.
std::string clean_string(std::string_view text);
// The pieces between commas, each trimmed of white space at both ends; empty pieces stay.
std::vector<std::string> split_ssids(std::string_view text);

// "false" clears `flag_one_ssid`; compared lower-cased.
std::string one_ssid(std::string_view text, State& state);
// Records the SSIDs of the value pair (SSIDs, comment) and returns empty text. A non-empty
// comment is joined directly to the customer value, with a format warning. A single SSID leaves
// `flag_ssid5` as it was. Throws IndexError on a plain text.
std::string set_ssid(const Value& value, State& state);
std::string set_autogen_pw(std::string_view text);
// Substring tests on the cleaned text, WPA2 with WPA3 first.
std::string set_security_mode(std::string_view text);
// Ends the 2.4 GHz command, inserts the WMM command and re-opens the 2.4 GHz command, so later
// arguments land in a second 2.4 GHz command.
std::string set_wmm_apsd(std::string_view text);
// Gathers the mesh switch into `mesh_commands`; warns instead when `flag_one_ssid` is false.
// Returns empty text.
std::string set_mpro_mesh(std::string_view text, State& state);
// Gathers the mesh controller mode into `mesh_commands`. Returns empty text.
std::string set_mesh_role(std::string_view text, State& state);
// The band's enable switch, on either band; anything but "true" or "false" warns.
std::string set_active(std::string_view text, State& state);
// Bandwidth words of the 2.4 GHz band (up to 40 MHz).
std::string set_freq(std::string_view text);
// Bandwidth words of the 5 GHz band (up to 160 MHz).
std::string set_freq5(std::string_view text);
// The maximum number of clients, passed as typed unless the cleaned text is in `invalids`.
std::string set_max_clients(std::string_view text);
std::string set_max_clients5(std::string_view text);
// Gathers the 5 GHz 802.11 mode into `flag_802`. Returns empty text.
std::string set_protocol(std::string_view text, State& state);
// The 5 GHz multicast argument, then a separate 2.4 GHz command with the same setting.
std::string multicast_forwarding(std::string_view text);

// Writes the gathered SSIDs into `dump`, the parsed ROM-D dump, as the prefixes of the entries of
// its "WiFi"/"SSID" list: with one SSID every entry gets `flag_ssid` + "_"; with two, entries 0
// to 3 get `flag_ssid` + "_" and later ones `flag_ssid5` + "_"; each entry's "SSID" is emptied.
// When the flags allow neither, adds a warning and leaves `dump` unchanged. The caller writes the
// document back with the saved dump's writer. Throws std::invalid_argument, with `dump`
// unchanged, when there is something to write but the dump has no list of objects there, or an
// SSID to write is not UTF-8.
void ssid_injector(DumpTree& dump, State& state);

TranslatorList wifi_functions4();
TranslatorList wifi_functions3();
TranslatorList wifi5_functions4();
TranslatorList wifi5_functions3();

}  // namespace cpe::cfg_wan
