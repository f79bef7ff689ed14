#include "core/cfg_sections/cfg_privilege.h"

#include <unordered_set>

#include "core/text_forms.h"

namespace cpe::cfg_privilege {
namespace {

// Entries 1, 13, 20, 25 and 35 (counted from 1) grant a whole menu: the names of the single
// entries that follow them. Entry 35 repeats "Log_Setting" and leaves out "Firmware_Upgrade" and
// "SFPManagement" as the router's menu does.
constexpr std::array<std::string_view, kPrivilegeTableSize> kPrivilegeCommands = {
    "Broadband,Wireless,Home_Networking,Routing,QoS,NAT,DNS,IGMP_MLD,Vlan_Group,Interface_Grouping,"
    "USB_Service",
    "Broadband",
    "Wireless",
    "Home_Networking",
    "Routing",
    "QoS",
    "NAT",
    "DNS",
    "IGMP_MLD",
    "Vlan_Group",
    "Interface_Grouping",
    "USB_Service",
    "Firewall,MAC_Filter,Home_Security,Parental_Controlcs,Scheduler_Rule,Certificates",
    "Firewall",
    "MAC_Filter",
    "Home_Security",
    "Parental_Controlcs",
    "Scheduler_Rule",
    "Certificates",
    "SIP,Phone,Call_Rule,CallHistory_id",
    "SIP",
    "Phone",
    "Call_Rule",
    "CallHistory_id",
    "Log,Traffic_Status,VoIP_Status,ARP_Table,Routing_Table,McastSt,WLAN_Table,Steering_Status,"
    "WWAN_Statistics",
    "Log",
    "Traffic_Status",
    "VoIP_Status",
    "ARP_Table",
    "Routing_Table",
    "McastSt",
    "WLAN_Table",
    "Steering_Status",
    "WWAN_Statistics",
    "System,User_Account,Remote_MGMT,SP_Domain,TR-069_Client,ZyEE,SNMP,Time,Email_Notify,"
    "Log_Setting,Log_Setting,Backup_Restore,Reboot,Diagnostic_id",
    "System",
    "User_Account",
    "Remote_MGMT",
    "SP_Domain",
    "TR-069_Client",
    "ZyEE",
    "SNMP",
    "Time",
    "Email_Notify",
    "Log_Setting",
    "Log_Setting",
    "Firmware_Upgrade",
    "Backup_Restore",
    "Reboot",
    "Diagnostic_id",
    "SFPManagement",
};

void add(std::string& page_list, std::string_view privilege_command) {
  page_list += ',';
  page_list += privilege_command;
}

std::string without_repeats(std::string_view page_list) {
  std::unordered_set<std::string_view> seen;
  std::string result;
  result.reserve(page_list.size());
  while (true) {
    const std::size_t comma = page_list.find(',');
    const std::string_view name = page_list.substr(0, comma);
    if (seen.insert(name).second) {
      if (seen.size() > 1) result += ',';
      result += name;
    }
    if (comma == std::string_view::npos) break;
    page_list.remove_prefix(comma + 1);
  }
  return result;
}

}  // namespace

PrivilegeTable privilege_commands() { return kPrivilegeCommands; }
PrivilegeTable privilege_commands_EX() { return kPrivilegeCommands; }
PrivilegeTable privilege_commands_AX() { return kPrivilegeCommands; }

void set_privilege(std::string_view privilege_state, std::string_view privilege_command,
                   State& state, std::ostream& console) {
  const std::string word = text::cleaned(privilege_state);
  console << "state received: " << word << '\n';
  console << "command received: " << privilege_command << '\n';
  const bool admin = word == "true" || word == "admin+user" || word == "admin";
  const bool user = word == "true" || word == "admin+user" || word == "user";
  if (admin) add(state.admin_privilege, privilege_command);
  if (user) add(state.user_privilege, privilege_command);
}

void remove_duplicates(State& state) {
  state.admin_privilege = without_repeats(state.admin_privilege);
  state.user_privilege = without_repeats(state.user_privilege);
}

}  // namespace cpe::cfg_privilege
