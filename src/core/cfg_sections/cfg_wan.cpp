#include "core/cfg_sections/cfg_wan.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "core/dump_tree.h"
#include "core/run_state.h"
#include "core/section_text.h"
#include "core/text_forms.h"

namespace cpe::cfg_wan {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

bool is_invalid(std::string_view text) {
  const std::string word = clean_string(text);
  return std::find(invalids.begin(), invalids.end(), word) != invalids.end();
}

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

std::string max_clients(std::string_view text) {
  if (is_invalid(text)) return {};
  return " --MaxAssociatedDevices " + std::string(text);
}

std::string one_ssid_entry(const Value& value, RunState& state) {
  return one_ssid(value.text(), state.wifi);
}
std::string set_ssid_entry(const Value& value, RunState& state) {
  return set_ssid(value, state.wifi);
}
std::string set_mpro_mesh_entry(const Value& value, RunState& state) {
  return set_mpro_mesh(value.text(), state.wifi);
}
std::string set_mesh_role_entry(const Value& value, RunState& state) {
  return set_mesh_role(value.text(), state.wifi);
}
std::string set_active_entry(const Value& value, RunState& state) {
  return set_active(value.text(), state.wifi);
}
std::string set_protocol_entry(const Value& value, RunState& state) {
  return set_protocol(value.text(), state.wifi);
}

}  // namespace

std::string clean_string(std::string_view text) { return text::cleaned(text); }

std::vector<std::string> split_ssids(std::string_view text) {
  std::vector<std::string> pieces;
  while (true) {
    const std::size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    const std::size_t first = piece.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
      piece = {};
    } else {
      piece = piece.substr(first, piece.find_last_not_of(kWhiteSpace) - first + 1);
    }
    pieces.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return pieces;
}

std::string one_ssid(std::string_view text, State& state) {
  const std::string word = text::lower(text);
  if (word == "false") {
    state.flag_one_ssid = false;
    return " --oneSsidEnable 0";
  }
  if (word == "true") return " --oneSsidEnable 1";
  return {};
}

std::string set_ssid(const Value& value, State& state) {
  const std::string& ssids = value.customer_value();
  const std::string& comment = value.comment();
  if (is_invalid(ssids)) return {};
  std::string joined = ssids;
  if (!comment.empty()) {
    joined += comment;
    state.warnings.emplace_back(
        "WARNING: Check the format of SSIDs in config document. Added SSIDs from both customer "
        "configuration and comment.");
  }
  const std::vector<std::string> pieces = split_ssids(joined);
  state.flag_ssid = pieces[0];
  if (pieces.size() >= 2) state.flag_ssid5 = pieces[1];
  return {};
}

std::string set_autogen_pw(std::string_view text) {
  const std::string word = text::lower(text);
  if (word == "true") return " --AutoGenPSK 1";
  if (word == "false") return " --AutoGenPSK 0";
  return {};
}

std::string set_security_mode(std::string_view text) {
  const std::string mode = clean_string(text);
  const bool wpa2 = text::contains(mode, "wpa2");
  const bool wpa3 = text::contains(mode, "wpa3");
  if (wpa2 && wpa3) return " --securityLevel MoreSecure --wpaMode wpa2pskwpa3sae";
  if (wpa2 && text::contains(mode, "psk")) return " --securityLevel MoreSecure --wpaMode wpa2psk";
  if (wpa2) return " --securityLevel MoreSecure --wpaMode wpa2";
  if (wpa3) return " --securityLevel MoreSecure --wpaMode wpa3sae";
  if (text::contains(mode, "default")) {
    return " --securityLevel MoreSecure --wpaMode wpa2pskwpa3sae";
  }
  return {};
}

std::string set_wmm_apsd(std::string_view text) {
  const std::string word = text::lower(text);
  if (word == "false") {
    return "cfg wmm edit --Index 1 --UapsdEnable 0 cfg wlan edit --Band 2.4GHz --MainSSID 1";
  }
  if (word == "true") {
    return "cfg wmm edit --Index 1 --UapsdEnable 1 cfg wlan edit --Band 2.4GHz --MainSSID 1";
  }
  return {};
}

std::string set_mpro_mesh(std::string_view text, State& state) {
  const std::string word = text::lower(text);
  if (word == "true") {
    if (!state.flag_one_ssid) {
      state.warnings.emplace_back("WARNING: Cannot add Mesh when multiple SSIDs are enabled");
      return {};
    }
    state.mesh_flag = true;
    state.mesh_commands += " --EasyMeshEnable 1";
  } else if (word == "false") {
    state.mesh_commands += " --EasyMeshEnable 0";
  }
  return {};
}

std::string set_mesh_role(std::string_view text, State& state) {
  const std::string role = text::lower(text);
  if (role == "auto") state.mesh_commands += " --Controller_mode 0";
  if (role == "controller") state.mesh_commands += " --Controller_mode 1";
  if (role == "agent") state.mesh_commands += " --Controller_mode 2";
  return {};
}

std::string set_active(std::string_view text, State& state) {
  const std::string word = text::lower(text);
  if (word == "true") return " --wlEnable 1";
  if (word == "false") return " --wlEnable 0";
  state.warnings.emplace_back("WARNING: Unexpected input to 5GHz Enable");
  return {};
}

std::string set_freq(std::string_view text) {
  const std::string width = clean_string(text);
  if (one_of(width, {"20mhz", "20mhzauto", "20", "20auto"})) {
    return " --bandwidth 20 --channel auto";
  }
  if (one_of(width, {"40mhz", "40mhzauto", "40", "40auto", "20/40", "20/40mhz", "20/40mhzauto",
                     "20/40auto", "40/20", "40/20mhz", "40/20mhzauto", "40/20auto"})) {
    return " --bandwidth 40 --channel auto";
  }
  if (width == "zyxeldefault") return " --bandwidth default --channel auto";
  return {};
}

std::string set_freq5(std::string_view text) {
  const std::string width = clean_string(text);
  if (width == "zyxeldefault") return " --bandwidth default --channel auto";
  if (one_of(width, {"20mhz", "20", "20mhzauto", "20auto"})) {
    return " --bandwidth 20 --channel auto";
  }
  // No "20/40auto" or "40/20auto" on this band, unlike 2.4 GHz.
  if (one_of(width, {"20/40mhz", "20/40", "20/40mhzauto", "40", "40auto", "40mhz", "40mhzauto",
                     "40/20", "40/20mhz", "40/20mhzauto"})) {
    return " --bandwidth 40 --channel auto";
  }
  if (one_of(width, {"20/40/80mhz", "20/40/80mhzauto", "80mhz", "80mhzauto", "80", "80auto",
                     "80/40/20mhz", "80/40/20mhzauto"})) {
    return " --bandwidth 80 --channel auto";
  }
  if (one_of(width, {"20/40/80/160", "20/40/80/160mhz", "20/40/80/160mhzauto", "160", "160mhz",
                     "160mhzauto", "160auto", "160/80/40/20", "160/80/40/20mhz",
                     "160/80/40/20mhzauto", "160/80/40/20auto"})) {
    return " --bandwidth 160 --channel auto";
  }
  return {};
}

std::string set_max_clients(std::string_view text) { return max_clients(text); }

std::string set_max_clients5(std::string_view text) { return max_clients(text); }

std::string set_protocol(std::string_view text, State& state) {
  const std::string mode = clean_string(text);
  const char* modes = nullptr;
  if (mode == "b") modes = "b";
  if (mode == "g") modes = "g";
  if (mode == "n") modes = "n";
  if (mode == "b/g" || mode == "b,g") modes = "b,g";
  if (mode == "b/g/n" || mode == "b,g,n") modes = "b,g,n";
  if (mode == "b/g/n/ax" || mode == "b,g,n,ax") modes = "b,g,n,ax";
  if (modes != nullptr) state.flag_802 += std::string("wlan config --wlmode primary ") + modes;
  return {};
}

std::string multicast_forwarding(std::string_view text) {
  const std::string word = text::lower(text);
  if (word == "true") {
    return " --X_ZYXEL_Multicast_Fwd 1 cfg wlan edit --MainSSID 1 --Band 2.4GHz "
           "--X_ZYXEL_Multicast_Fwd 1";
  }
  if (word == "false") {
    return " --X_ZYXEL_Multicast_Fwd 0 cfg wlan edit --MainSSID 1 --Band 2.4GHz "
           "--X_ZYXEL_Multicast_Fwd 0";
  }
  return {};
}

void ssid_injector(DumpTree& dump, State& state) {
  const bool ssid_given = !is_invalid(state.flag_ssid);
  const bool one = state.flag_one_ssid && ssid_given;
  const bool two = !state.flag_one_ssid && ssid_given && !is_invalid(state.flag_ssid5);
  if (!one && !two) {
    state.warnings.emplace_back(
        "Something has gone terribly wrong with SSID! Must be checked manually!");
    return;
  }

  // Every entry is checked, and the prefixes made, before the first entry is changed, so a bad
  // dump is left as it was.
  DumpValue* const wifi = dump.root().find("WiFi");
  DumpValue* const entries = wifi == nullptr ? nullptr : wifi->find("SSID");
  if (entries == nullptr || !entries->is_list()) {
    throw std::invalid_argument(
        "The dump has no WiFi SSID list: the SSID prefixes cannot be set, check the dump");
  }
  for (const DumpValue& entry : entries->elements()) {
    if (!entry.is_map()) {
      throw std::invalid_argument(
          "An entry of the dump's WiFi SSID list is not an object: the SSID prefixes cannot be "
          "set, check the dump");
    }
  }
  // The SSID reached its translator with the marks of a sheet value; the dump takes the text.
  const DumpValue prefix = dump.make_text(without_value_marks(state.flag_ssid) + "_");
  const DumpValue prefix5 =
      two ? dump.make_text(without_value_marks(state.flag_ssid5) + "_") : prefix;
  std::size_t i = 0;
  for (DumpValue& entry : entries->elements()) {
    dump.set_member(entry, "SSID", DumpValue::empty_text());
    // With two SSIDs the first four entries are the 2.4 GHz networks.
    dump.set_member(entry, "X_ZYXEL_SSIDPrefix", (one || i < 4) ? prefix : prefix5);
    ++i;
  }
}

TranslatorList wifi_functions4() {
  static constexpr Translator kList[] = {
      one_ssid_entry,
      set_ssid_entry,
      on_text<set_autogen_pw>,
      on_text<set_security_mode>,
      on_text<set_wmm_apsd>,
      // Reads the flag that `one_ssid` above has just set.
      set_mpro_mesh_entry,
      set_mesh_role_entry,
      set_active_entry,
      on_text<set_freq>,
      on_text<set_max_clients>,
  };
  return kList;
}

TranslatorList wifi_functions3() {
  static constexpr Translator kList[] = {
      one_ssid_entry,      set_ssid_entry,   on_text<set_security_mode>, on_text<set_wmm_apsd>,
      set_mpro_mesh_entry, set_active_entry, on_text<set_freq>,          on_text<set_max_clients>,
  };
  return kList;
}

TranslatorList wifi5_functions4() {
  static constexpr Translator kList[] = {
      set_active_entry,
      on_text<set_freq5>,
      set_protocol_entry,
      on_text<set_max_clients5>,
      on_text<multicast_forwarding>,
  };
  return kList;
}

TranslatorList wifi5_functions3() {
  static constexpr Translator kList[] = {
      set_active_entry,
      on_text<set_freq5>,
      set_protocol_entry,
      on_text<set_max_clients5>,
  };
  return kList;
}

}  // namespace cpe::cfg_wan
