// The template versions and device models that the operator chooses from, as the window and the
// command line name them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cpe {

inline constexpr std::string_view kBestPracticeV4 = "Best Practice V4";
inline constexpr std::string_view kBestPracticeV3 = "Best Practice V3";
inline constexpr std::array<std::string_view, 2> kPractices = {kBestPracticeV4, kBestPracticeV3};

inline constexpr std::string_view kZyxelAX7501 = "Zyxel AX 7501";
inline constexpr std::string_view kZyxelEX5601T0 = "Zyxel EX 5601-T0";
inline constexpr std::string_view kZyxelWX5600 = "Zyxel WX 5600";
inline constexpr std::array<std::string_view, 3> kDevices = {kZyxelAX7501, kZyxelEX5601T0,
                                                             kZyxelWX5600};

// The template version named by `name`: "V4", "v4" or the full "Best Practice V4" (likewise V3).
std::optional<std::string> practice_named(std::string_view name);

// The device model named by `name`: its short host name ("AX7501", any case) or the full model
// name ("Zyxel AX 7501").
std::optional<std::string> device_named(std::string_view name);

}  // namespace cpe
