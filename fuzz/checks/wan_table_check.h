// The name column of the router's answer to "cfg wan get" (parse_interface_names).
#pragma once

#include <string_view>

#include "fuzz/checks/finding.h"

namespace cpe::fuzz {

// Checks parse_interface_names(answer) against the rule read the plain way, with a regular
// expression: split at every match of "\s{2,}" (keeping an empty first and last piece), take the
// pieces at positions 1, 11, 21, ..., drop the first "Name". Answers longer than
// kWanTableReferenceLimit are only checked not to crash and to give names without a run of two
// white-space characters (the regular expression recurses per character).
Finding check_wan_table(std::string_view answer);

inline constexpr std::size_t kWanTableReferenceLimit = 4096;

}  // namespace cpe::fuzz
