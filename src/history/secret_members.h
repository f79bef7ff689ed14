// The values a shared history never holds: every member whose name, lower-cased, contains one of
// the secret words ("password", "passphrase", "secret", "presharedkey", "psk", "wepkey",
// "privatekey") gets the value "(removed)", whatever it was, in the dumps and in the run's record.
// The dump export already removes the Wi-Fi keys and the login groups' passwords; this also takes
// the ACS, PPPoE and SIP credentials out.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/dump_tree.h"

namespace cpe {

inline constexpr std::string_view kRemovedValue = "(removed)";

bool is_secret_member_name(std::string_view name);

// Sets every secret-named member of `tree` to "(removed)", at any depth, without recursion.
void remove_secret_values(DumpTree& tree);

// The same for a document built in the program; also the word after a command option whose
// name is secret ("--Password abc") in every text.
void remove_secret_values(nlohmann::ordered_json& document);

// `text` with the word after each secret-named option ("--PPPoEPassword x") replaced by
// "(removed)".
std::string without_secret_options(std::string_view text);

}  // namespace cpe
