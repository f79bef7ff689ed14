// The template versions and device models that the operator chooses from, as the window and the
// command line name them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/cfg_sections/cfg_privilege.h"

namespace cpe {

inline constexpr std::string_view kBestPracticeV4 = "Best Practice V4";
inline constexpr std::string_view kBestPracticeV3 = "Best Practice V3";
inline constexpr std::array<std::string_view, 2> kPractices = {kBestPracticeV4, kBestPracticeV3};

inline constexpr std::string_view kZyxelAX7501 = "Zyxel AX 7501";
inline constexpr std::string_view kZyxelEX5601T0 = "Zyxel EX 5601-T0";
inline constexpr std::string_view kZyxelWX5600 = "Zyxel WX 5600";

// The sheet layout a device model's V3 sheet is read with.
enum class V3Layout { generic, wx5600 };

// What one device model is called and what a run does for it. A section with a "skipped" text is
// not configured for the model: the run shows that text instead (the log pane, or the message
// pane for the system log's warning).
struct DeviceProfile {
  std::string_view name = {};        // as the window and the sheet name it: "Zyxel AX 7501"
  std::string_view short_name = {};  // its host name, and what --device takes: "AX7501"
  // Broadband WAN, MGMT, IPTV and Bridge are configured.
  bool broadband = true;
  std::string_view wan_voip_skipped = {};
  std::string_view security_skipped = {};
  bool ntp = true;
  std::string_view log_skipped = {};
  V3Layout v3_layout = V3Layout::generic;
  // Its access privilege table; null: the default one, after "Unidentified CPE Selected, using
  // default privilege commands ... ".
  cfg_privilege::PrivilegeTable (*privilege_table)() = nullptr;
};

// Every device model the operator chooses from, in the window's order. Adding a model: a row
// here, the emulator's rules for it (emulator/router_config.cpp), and its tests.
inline constexpr auto kDeviceProfiles = std::to_array<DeviceProfile>({
    {.name = kZyxelAX7501,
     .short_name = "AX7501",
     .privilege_table = &cfg_privilege::privilege_commands_AX},
    {.name = kZyxelEX5601T0,
     .short_name = "EX5601-T0",
     .privilege_table = &cfg_privilege::privilege_commands_EX},
    {.name = kZyxelWX5600,
     .short_name = "WX5600",
     .broadband = false,
     .wan_voip_skipped = "Zyxel WX5600 has nothing to apply to Broadband VOIP, continueing ... ",
     .security_skipped = "No security settings to be added to WX5600, continueing ...",
     .ntp = false,
     .log_skipped = "WARNING: Logging features for WX 5600 is not working correctly in CLI, must "
                    "be set in GUI",
     .v3_layout = V3Layout::wx5600},
});

// The models' full names, in the table's order.
inline constexpr auto kDevices = [] {
  std::array<std::string_view, kDeviceProfiles.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kDeviceProfiles[i].name;
  return names;
}();

// The profile of the model whose full name is `name`; null for any other name.
const DeviceProfile* device_profile(std::string_view name);

// The short names for a help text or an error: "AX7501, EX5601-T0 or WX5600" (with `last`
// " or "), "AX7501, EX5601-T0, WX5600" (with ", ").
std::string device_short_names(std::string_view last = " or ");

// The template version named by `name`: "V4", "v4" or the full "Best Practice V4" (likewise V3).
std::optional<std::string> practice_named(std::string_view name);

// The device model named by `name`: its short name ("AX7501", any case) or the full model name
// ("Zyxel AX 7501").
std::optional<std::string> device_named(std::string_view name);

}  // namespace cpe
