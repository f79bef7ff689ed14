// The template versions and device models that the operator chooses from, as the window and the
// command line name them, and the device profile table: one row per model with everything a model
// differs by. Adding a model or a sheet row: docs/architecture.md, "Where a change goes".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/cfg_sections/cfg_privilege.h"
#include "core/layouts.h"

namespace cpe {

// A sheet template version; the window's option menu lists them in this order.
enum class Practice { v4, v3 };

inline constexpr std::string_view kBestPracticeV4 = "Best Practice V4";
inline constexpr std::string_view kBestPracticeV3 = "Best Practice V3";
inline constexpr std::array<std::string_view, 2> kPractices = {kBestPracticeV4, kBestPracticeV3};

// "Best Practice V4" or "Best Practice V3".
constexpr std::string_view practice_name(Practice practice) {
  return kPractices[static_cast<std::size_t>(practice)];
}

inline constexpr std::string_view kZyxelAX7501 = "Zyxel AX 7501";
inline constexpr std::string_view kZyxelEX5601T0 = "Zyxel EX 5601-T0";
inline constexpr std::string_view kZyxelWX5600 = "Zyxel WX 5600";

// How a model's sheet of one template version is read.
struct ModelLayout {
  SectionLayouts sections = {};
  // The generic layouts name the router after its model (the broadband host name); a layout
  // without the broadband sections has nothing to name it with.
  bool names_host = true;
  // The example sheet filled in for this model and version, examples/<name>.csv: the golden
  // previews (tests/golden/<name>.*) and every test that loops over the examples read it from
  // here. Empty: the model has none of its own for this version.
  std::string_view example_sheet = {};
};

// How the stand-in router of a model leaves the factory.
struct FactoryTraits {
  std::span<const std::string_view> wan_interfaces = {};
  // The rows of its management services table (HTTP, HTTPS, Telnet, SSH, Ping, FTP, SNMP).
  int management_services = 7;
};

inline constexpr std::array<std::string_view, 1> kGatewayWan = {"ETHWAN"};
inline constexpr std::array<std::string_view, 2> kGatewayWanWithMgmt = {"ETHWAN", "MGMT"};

// What one device model is called and what a run does for it. A section with a "skipped" text is
// not configured for the model: the run shows that text instead (the log pane, or the message
// pane for the system log's warning).
struct DeviceProfile {
  std::string_view name = {};  // as the window and the sheet name it: "Zyxel AX 7501"
  // Its host name, what --device and the emulator's --model take, what the manual pages and the
  // completion list: "AX7501".
  std::string_view short_name = {};
  // Broadband WAN, MGMT, IPTV and Bridge are configured.
  bool broadband = true;
  std::string_view wan_voip_skipped = {};
  std::string_view security_skipped = {};
  bool ntp = true;
  std::string_view log_skipped = {};
  // The sheet's rows for each template version.
  ModelLayout v4_layout = {.sections = kGenericV4Layout};
  ModelLayout v3_layout = {.sections = kGenericV3Layout};
  // Its access privilege table; null: the default one, after "Unidentified CPE Selected, using
  // default privilege commands ... ".
  cfg_privilege::PrivilegeTable (*privilege_table)() = nullptr;
  FactoryTraits factory = {};

  constexpr const ModelLayout& layout(Practice practice) const {
    return practice == Practice::v4 ? v4_layout : v3_layout;
  }
};

// Every device model the operator chooses from, in the window's order.
// clang-format off
inline constexpr auto kDeviceProfiles = std::to_array<DeviceProfile>({
    {.name = kZyxelAX7501,
     .short_name = "AX7501",
     .v4_layout = {.sections = kGenericV4Layout, .example_sheet = "best-practice-v4"},
     .privilege_table = &cfg_privilege::privilege_commands_AX,
     .factory = {.wan_interfaces = kGatewayWan}},
    {.name = kZyxelEX5601T0,
     .short_name = "EX5601-T0",
     .v3_layout = {.sections = kGenericV3Layout, .example_sheet = "best-practice-v3"},
     .privilege_table = &cfg_privilege::privilege_commands_EX,
     .factory = {.wan_interfaces = kGatewayWanWithMgmt}},
    {.name = kZyxelWX5600,
     .short_name = "WX5600",
     .broadband = false,
     .wan_voip_skipped = "Zyxel WX5600 has nothing to apply to Broadband VOIP, continueing ... ",
     .security_skipped = "No security settings to be added to WX5600, continueing ...",
     .ntp = false,
     .log_skipped = "WARNING: Logging features for WX 5600 is not working correctly in CLI, must "
                    "be set in GUI",
     .v3_layout = {.sections = kWx5600V3Layout, .names_host = false, .example_sheet = "wx5600-v3"},
     // An access point: no WAN interface of its own, and neither FTP nor SNMP.
     .factory = {.management_services = 5}},
});
// clang-format on

// The models' full names, in the table's order.
inline constexpr auto kDevices = [] {
  std::array<std::string_view, kDeviceProfiles.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kDeviceProfiles[i].name;
  return names;
}();

// Never defined and not constexpr: model_row reaches it only for a name the table does not hold,
// which then does not compile.
void no_such_row_in_kDeviceProfiles();

// The row of a model that the code itself names (a default, a test's fixture); a name the table
// does not hold does not compile.
consteval const DeviceProfile& model_row(std::string_view name) {
  for (const DeviceProfile& device : kDeviceProfiles) {
    if (device.name == name) return device;
  }
  no_such_row_in_kDeviceProfiles();
  return kDeviceProfiles.front();
}

// The profile of the model whose full name is `name`; null for any other name.
const DeviceProfile* device_profile(std::string_view name);

// The short names for a help text or an error: "AX7501, EX5601-T0 or WX5600" (with `last`
// " or "), "AX7501, EX5601-T0, WX5600" (with ", ").
std::string device_short_names(std::string_view last = " or ", std::string_view between = ", ");

// The template version named by `name`: "V4", "v4" or the full "Best Practice V4" (likewise V3).
std::optional<Practice> practice_named(std::string_view name);

// The device model named by `name`: its short name ("AX7501", any case) or the full model name
// ("Zyxel AX 7501"); null for any other name.
const DeviceProfile* device_named(std::string_view name);

}  // namespace cpe
