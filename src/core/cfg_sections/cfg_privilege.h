// Access privilege composer: the web pages that the admin and the user login groups may open.
// Each group starts from a fixed base page list; every privilege row of the sheet adds the pages
// of its table entry to the groups that the row's state word names. The dump export writes the
// two lists into the router's login groups.
#pragma once

#include <array>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace cpe::cfg_privilege {

// Page lists are page names joined by "," with no blanks.
inline constexpr std::string_view kAdminPrivilegeBase =
    "Parental_Control,xDSL_Statistics,Status,Upnp_Portmap,Diagnostic_Result,xDSLStatistics_handle,"
    "NATSession_handle,RoutingTable_handle,ARPTable_handle,wps_status_handle,ParseDirectory,"
    "ParseUSBInfo,GPON_Status,Gpon";
// The first name holds a backslash of its own: "Backup\/Restore" is how the router names it.
inline constexpr std::string_view kUserPrivilegeBase =
    "Backup\\/Restore,ARPTable_handle,ROMD,Diagnostic,Status,Upnp_Portmap,Diagnostic_Result,"
    "xDSL_Statistics,xDSLStatistics_handle,WLANTable_handle,NATSession_handle,RoutingTable_handle,"
    "Phonebook,wps_status_handle,ParseDirectory,ParseUSBInfo,GPON_Status";

struct State {
  std::string admin_privilege{kAdminPrivilegeBase};
  std::string user_privilege{kUserPrivilegeBase};
};

// Entry n (from 0) belongs to privilege row n. An entry is one page name or several joined by ",".
// The sheet has 50 privilege rows, so the last entry is never paired with a row.
using PrivilegeTable = std::span<const std::string_view>;
inline constexpr std::size_t kPrivilegeTableSize = 51;

PrivilegeTable privilege_commands();
// The tables used for the EX 5601-T0 and the AX 7501; they hold the same entries as the default.
PrivilegeTable privilege_commands_EX();
PrivilegeTable privilege_commands_AX();

// Adds `privilege_command` ("," and the entry, at the end) to the page lists that the row's state
// word names: "true" and "admin+user" both lists, "admin" and "user" one each; "false" and every
// other word, the empty one included, neither. The state word is `privilege_state` without blanks,
// lower-cased. Writes "state received: <word>" and "command received: <entry>" on `console` for
// every call.
void set_privilege(std::string_view privilege_state, std::string_view privilege_command,
                   State& state, std::ostream& console);

// Rewrites both page lists so that each name stands once, at its first occurrence. Names compare
// exactly, letter case included.
void remove_duplicates(State& state);

}  // namespace cpe::cfg_privilege
