#include "core/cfg_sections/cfg_broadband.h"

#include <algorithm>

#include "core/run_state.h"
#include "core/text_forms.h"

namespace cpe::cfg_broadband {
namespace {

template <std::size_t N>
bool in_list(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

std::string on_off(std::string_view text, const char* on, const char* off) {
  if (is_true(text)) return on;
  if (is_false(text)) return off;
  return {};
}

// Maximal runs of ASCII digits, in order of appearance.
std::vector<std::string> digit_runs(std::string_view text) {
  std::vector<std::string> runs;
  std::string run;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      run.push_back(c);
    } else if (!run.empty()) {
      runs.push_back(std::move(run));
      run.clear();
    }
  }
  if (!run.empty()) runs.push_back(std::move(run));
  return runs;
}

std::string add_broadband_entry(const Value& value, RunState& state) {
  return add_broadband(value, state.broadband);
}

std::string set_opt60_entry(const Value& value, RunState& state) {
  return set_opt60(value, state.broadband);
}

std::string set_vlan_entry(const Value& value, RunState& state) {
  return set_vlan(value, state.broadband);
}

}  // namespace

std::string clean_string(std::string_view text) { return text::cleaned(text); }

bool is_true(std::string_view text) { return in_list(clean_string(text), true_strings); }

bool is_false(std::string_view text) { return in_list(clean_string(text), false_strings); }

bool not_applicable(std::string_view text) { return clean_string(text) == "n/a"; }

std::string set_opt43(std::string_view text) {
  return on_off(text, " --option43Enable 1 ", " --option43Enable 0 ");
}

std::string apply_as_default_gateway(std::string_view text) {
  return on_off(text, " --sysGwEnable 1", " --sysGwEnable 0");
}

std::string ipv6_as_default_gateway(std::string_view text) {
  return on_off(text, " --sysGw6Enable 1", " --sysGw6Enable 0");
}

std::string set_nat(std::string_view text) {
  return on_off(text, " --NatEnable 1", " --NatEnable 0");
}

std::string set_igmp_proxy(std::string_view text) {
  return on_off(text, " --IGMPEnable 1", " --IGMPEnable 0");
}

std::string set_bridge_mode(std::string_view text) {
  return on_off(text, " --Mode IP_Bridged", " --Mode IP_Routed");
}

std::string add_broadband(const Value& value, State& state) {
  const std::string& wan_state = value.customer_value();
  const std::string& name = value.comment();
  if (!name.empty()) state.current_default_interface = name;
  const auto& existing = state.existing_interfaces;
  const bool found = std::find(existing.begin(), existing.end(), name) != existing.end();

  const bool on = is_true(wan_state);
  if (on || is_false(wan_state)) {
    if (found) return edit_broadband(value);
    // Existence is judged on the comment only: an unnamed section always adds.
    const std::string& added = name.empty() ? state.current_default_interface : name;
    return "cfg wan add --Name " + added + (on ? " --Enable 1" : " --Enable 0") +
           " --Type ETH --Mode IP_Routed ";
  }
  if (not_applicable(wan_state) && found) return "cfg wan delete " + name;
  return {};
}

std::string edit_broadband(const Value& value) {
  const std::string& wan_state = value.customer_value();
  const std::string& name = value.comment();
  if (is_true(wan_state)) return "cfg wan edit --Name " + name + " --Enable 1 ";
  if (is_false(wan_state)) return "cfg wan edit --Name " + name + " --Enable 0 ";
  return {};
}

std::string set_opt60(const Value& value, State& state) {
  const std::string& opt_state = value.customer_value();
  const std::string& vendor_class = value.comment();
  if (!vendor_class.empty()) {
    if (is_true(opt_state)) return " --option60Enable 1 --option60Value " + vendor_class;
    if (is_false(opt_state)) return " --option60Enable 0";
    return {};
  }
  if (clean_string(opt_state) == "hostname+interface") {
    if (state.console != nullptr) {
      *state.console << "Found no comment with hostname, will use the interface\n";
    }
    return " --option60Enable 1 --option60Value " + state.hostname + "-" +
           state.current_default_interface;
  }
  return on_off(opt_state, " --option60Enable 1", " --option60Enable 0");
}

std::string set_vlan(const Value& value, State& state) {
  const std::string& vlan_state = value.customer_value();
  const std::string& vlan = value.comment();
  if (is_false(vlan_state)) return " --VLANEnable 0";
  if (!is_true(vlan_state)) return {};
  const std::vector<std::string> runs = digit_runs(vlan);
  if (runs.empty()) {
    state.warnings.emplace_back(
        "VLAN was set to \"Enabled\", but no VLAN ID (802.11q) was given. \n"
        " Supply two numbers in comment section in sheet (first number Q, second number P)");
    return {};
  }
  std::string fragment = " --VLANEnable 1 --VLANID " + runs[0];
  if (runs.size() >= 2) fragment += " --VLANPriority " + runs[1];
  return fragment;
}

std::string set_ip_dual_stack(std::string_view text) {
  const std::string mode = clean_string(text);
  const bool v6 = text::contains(mode, "ipv6");
  const bool v4 = text::contains(mode, "ipv4");
  if (v6 && v4) return " --ipMode DualStack";
  if (v6) return " --ipMode IPv6";
  if (v4) return " --ipMode IPv4";
  if (text::contains(mode, "true")) return " --ipMode DualStack";
  if (text::contains(mode, "stack")) return " --ipMode DualStack";
  if (text::contains(mode, "false")) return " --ipMode IPv4";
  return {};
}

TranslatorList wan_set_functions4() {
  static constexpr Translator kList[] = {
      add_broadband_entry,
      on_text<set_opt43>,
      set_opt60_entry,
      set_vlan_entry,
      on_text<apply_as_default_gateway>,
      on_text<ipv6_as_default_gateway>,
      on_text<set_nat>,
      on_text<set_igmp_proxy>,
      on_text<set_ip_dual_stack>,
  };
  return kList;
}

TranslatorList wan_add_functions4() {
  static constexpr Translator kList[] = {
      add_broadband_entry,
      on_text<set_opt43>,
      set_opt60_entry,
      set_vlan_entry,
      on_text<apply_as_default_gateway>,
      on_text<ipv6_as_default_gateway>,
      on_text<set_nat>,
      on_text<set_igmp_proxy>,
      on_text<set_bridge_mode>,
      on_text<set_ip_dual_stack>,
  };
  return kList;
}

TranslatorList wan_add_bridge4() {
  static constexpr Translator kList[] = {
      add_broadband_entry,
      set_vlan_entry,
      on_text<set_bridge_mode>,
  };
  return kList;
}

TranslatorList wan_set_functions3() {
  static constexpr Translator kList[] = {
      add_broadband_entry,
      on_text<set_opt43>,
      set_opt60_entry,
      set_vlan_entry,
      on_text<set_nat>,
      on_text<set_igmp_proxy>,
      on_text<set_ip_dual_stack>,
  };
  return kList;
}

TranslatorList wan_add_functions3() {
  static constexpr Translator kList[] = {
      add_broadband_entry, on_text<set_opt43>,      set_opt60_entry,          set_vlan_entry,
      on_text<set_nat>,    on_text<set_igmp_proxy>, on_text<set_bridge_mode>,
  };
  return kList;
}

TranslatorList wan_add_bridge3() { return {}; }

}  // namespace cpe::cfg_broadband
