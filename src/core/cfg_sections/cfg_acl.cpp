#include "core/cfg_sections/cfg_acl.h"

#include <algorithm>

#include "core/run_state.h"
#include "core/text_forms.h"

namespace cpe::cfg_acl {
namespace {

struct ModeWord {
  std::string_view word;
  std::string_view argument;
};

// Each mode takes its interface words in either order, with or without a leading "true". No word
// stands twice, so the order of the table decides nothing.
constexpr ModeWord kModeWords[] = {
    {"truelan", " --Mode LAN_withoutWL"},
    {"lan", " --Mode LAN_withoutWL"},
    {"truewan", " --Mode WAN_ONLY"},
    {"wan", " --Mode WAN_ONLY"},
    {"truewlan", " --Mode WL_ONLY"},
    {"wlan", " --Mode WL_ONLY"},
    {"truelan/wlan", " --Mode LAN_ONLY"},
    {"truewlan/lan", " --Mode LAN_ONLY"},
    {"lan/wlan", " --Mode LAN_ONLY"},
    {"wlan/lan", " --Mode LAN_ONLY"},
    {"truelan/wan", " --Mode LAN_withoutWL_LAN"},
    {"truewan/lan", " --Mode LAN_withoutWL_LAN"},
    {"wan/lan", " --Mode LAN_withoutWL_LAN"},
    {"lan/wan", " --Mode LAN_withoutWL_LAN"},
    {"truewan/wlan", " --Mode WL_WAN"},
    {"truewlan/wan", " --Mode WL_WAN"},
    {"wlan/wan", " --Mode WL_WAN"},
    {"wan/wlan", " --Mode WL_WAN"},
    {"false", " --Mode None"},
    {"none", " --Mode None"},
};

std::string acl_command(int service, std::string_view text) {
  const std::string mode = match_flags(text);
  if (mode.empty()) return {};
  return "cfg mgmt_srv edit --Index " + std::to_string(service) + mode;
}

std::string sp_command(int service, std::string_view text) {
  const std::string enable = text::lower(text);
  const std::string command = "cfg sp_mgmt_srv edit --Index " + std::to_string(service);
  if (enable == "true") return command + " --Enable 1 ";
  if (enable == "false") return command + " --Enable 0 ";
  return {};
}

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view piece) {
  while (!piece.empty() && is_white_space(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && is_white_space(piece.back())) piece.remove_suffix(1);
  return piece;
}

std::string trust_domain_entry(const Value& value, RunState& state) {
  return set_sp_trdm(value.customer_value(), value.comment(), state.acl);
}

std::string nofunc_entry(const Value& value, RunState& /*state*/) { return nofunc(value); }

}  // namespace

std::string match_flags(std::string_view text) {
  const std::string word = text::cleaned(text);
  for (const ModeWord& mode : kModeWords) {
    if (mode.word == word) return std::string(mode.argument);
  }
  return {};
}

std::string set_acl_http(std::string_view text) { return acl_command(1, text); }
std::string set_acl_https(std::string_view text) { return acl_command(2, text); }
std::string set_acl_ftp(std::string_view text) { return acl_command(3, text); }
std::string set_acl_telnet(std::string_view text) { return acl_command(4, text); }
std::string set_acl_ssh(std::string_view text) { return acl_command(5, text); }
std::string set_acl_snmp(std::string_view text) { return acl_command(6, text); }
std::string set_acl_ping(std::string_view text) { return acl_command(7, text); }
std::string set_acl_telnet_5600(std::string_view text) { return acl_command(3, text); }
std::string set_acl_ssh_5600(std::string_view text) { return acl_command(4, text); }
std::string set_acl_ping_5600(std::string_view text) { return acl_command(5, text); }

std::string nofunc(const Value& /*value*/) { return {}; }

std::string set_sp_http(std::string_view text) { return sp_command(1, text); }
std::string set_sp_https(std::string_view text) { return sp_command(2, text); }
std::string set_sp_ftp(std::string_view text) { return sp_command(3, text); }
std::string set_sp_telnet(std::string_view text) { return sp_command(4, text); }
std::string set_sp_ssh(std::string_view text) { return sp_command(5, text); }
std::string set_sp_snmp(std::string_view text) { return sp_command(6, text); }
std::string set_sp_ping(std::string_view text) { return sp_command(7, text); }
std::string set_sp_tr069(std::string_view text) { return sp_command(8, text); }

std::string set_sp_trdm(std::string_view customer_value, std::string_view comment,
                        const State& state) {
  const std::string enabled = text::cleaned(customer_value);
  if (enabled == "n/a" || enabled == "false" || enabled == "none" || enabled.empty()) return {};
  if (comment.empty()) {
    if (state.console) *state.console << "No trust domain IP found. Continueing ...\n";
    return {};
  }
  // Sized once: a comment may list millions of prefixes, and a text that doubles as it grows
  // would hold up to twice the commands for a moment.
  constexpr std::string_view kAdd = "cfg sp_trust_domain add --IPAddressPrefix ";
  const std::size_t prefixes =
      static_cast<std::size_t>(std::count(comment.begin(), comment.end(), ',')) + 1;
  std::string commands;
  commands.reserve(prefixes * kAdd.size() + comment.size());
  while (true) {
    const std::size_t comma = comment.find(',');
    commands += kAdd;
    commands += trimmed(comment.substr(0, comma));
    if (comma == std::string_view::npos) break;
    comment.remove_prefix(comma + 1);
  }
  return commands;
}

TranslatorList sp_mgmt_functions4() {
  static constexpr Translator kList[] = {
      on_text<set_sp_http>,   on_text<set_sp_https>, on_text<set_sp_ftp>,
      on_text<set_sp_telnet>, on_text<set_sp_ssh>,   on_text<set_sp_snmp>,
      on_text<set_sp_ping>,   on_text<set_sp_tr069>, trust_domain_entry,
  };
  return kList;
}

TranslatorList sp_mgmt_functions3() {
  static constexpr Translator kList[] = {
      on_text<set_sp_http>,   on_text<set_sp_https>, on_text<set_sp_ftp>,
      on_text<set_sp_telnet>, on_text<set_sp_ssh>,   on_text<set_sp_snmp>,
      on_text<set_sp_ping>,   on_text<set_sp_tr069>, trust_domain_entry,
  };
  return kList;
}

TranslatorList acl_functions4() {
  static constexpr Translator kList[] = {
      on_text<set_acl_http>, on_text<set_acl_https>, on_text<set_acl_ftp>,  on_text<set_acl_telnet>,
      on_text<set_acl_ssh>,  on_text<set_acl_snmp>,  on_text<set_acl_ping>,
  };
  return kList;
}

TranslatorList acl_functions3() {
  static constexpr Translator kList[] = {
      on_text<set_acl_http>, on_text<set_acl_https>, on_text<set_acl_ftp>,  on_text<set_acl_telnet>,
      on_text<set_acl_ssh>,  on_text<set_acl_snmp>,  on_text<set_acl_ping>,
  };
  return kList;
}

TranslatorList acl_functions4_5600() {
  static constexpr Translator kList[] = {
      on_text<set_acl_http>,        on_text<set_acl_https>,    nofunc_entry,
      on_text<set_acl_telnet_5600>, on_text<set_acl_ssh_5600>, nofunc_entry,
      on_text<set_acl_ping_5600>,
  };
  return kList;
}

TranslatorList acl_functions3_5600() {
  static constexpr Translator kList[] = {
      on_text<set_acl_http>,        on_text<set_acl_https>,    nofunc_entry,
      on_text<set_acl_telnet_5600>, on_text<set_acl_ssh_5600>, nofunc_entry,
      on_text<set_acl_ping_5600>,
  };
  return kList;
}

}  // namespace cpe::cfg_acl
