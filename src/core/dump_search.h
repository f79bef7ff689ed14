// Finding a member in a dump by its key, as a record of the router takes its serial number from
// the dump: the first member of that name in document order, depth first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/dump_tree.h"

namespace cpe {

// The value of the first member keyed exactly `key` met when `root` is walked depth first in
// document order (a member's value is walked before the members after it); null when there is
// none. Uses no recursion, so any depth the tree holds is walked.
const DumpValue* find_first_member(const DumpValue& root, std::string_view key);

// The value as one line of text: a text as it is, a number by its digits, true, false and null
// by their names, a map or a list in compact JSON.
std::string dump_value_text(const DumpValue& value);

// dump_value_text of the first "SerialNumber" member of `root`, or nothing when it has none.
std::optional<std::string> router_serial_number(const DumpValue& root);

}  // namespace cpe
