// The sections of a connected run in their fixed order, by the titles progress shows ("3/13
// IPTV"). The count every progress bar and test goes by is this list's length.
#pragma once

#include <array>
#include <string_view>

namespace cpe {

inline constexpr auto kRunSectionTitles = std::to_array<std::string_view>({
    "Broadband WAN",
    "MGMT",
    "IPTV",
    "Bridge",
    "WAN VoIP",
    "Home networking",
    "WiFi",
    "Security",
    "VoIP",
    "ACL",
    "ACS",
    "NTP",
    "Log",
});

// The number of sections `progress` counts through.
inline constexpr int kRunSections = static_cast<int>(kRunSectionTitles.size());

}  // namespace cpe
