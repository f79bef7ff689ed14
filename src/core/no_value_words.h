// The ten words a sheet uses for "no value given", in a cleaned form (blanks removed,
// lower-cased). The WiFi, VoIP and ACS modules each name it `invalids`.
#pragma once

#include <array>
#include <string_view>

namespace cpe {

inline constexpr std::array<std::string_view, 10> kNoValueWords = {"zyxeldefault",
                                                                   "zyxeldefault/notconfigured",
                                                                   "n/a",
                                                                   "",
                                                                   "false",
                                                                   "none",
                                                                   "null",
                                                                   "nil",
                                                                   "0",
                                                                   "-1"};

}  // namespace cpe
