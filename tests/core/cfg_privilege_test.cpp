#include "core/cfg_sections/cfg_privilege.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/run_state.h"

namespace cpe::cfg_privilege {
namespace {

using ::testing::ElementsAreArray;

std::vector<std::string> names(std::string_view list) {
  std::vector<std::string> result;
  while (true) {
    const std::size_t comma = list.find(',');
    result.emplace_back(list.substr(0, comma));
    if (comma == std::string_view::npos) return result;
    list.remove_prefix(comma + 1);
  }
}

TEST(PrivilegeBase, InitialPageLists) {
  const State state;
  EXPECT_EQ(names(state.admin_privilege).size(), 14u);
  EXPECT_EQ(names(state.user_privilege).size(), 17u);
  EXPECT_EQ(names(state.admin_privilege).front(), "Parental_Control");
  EXPECT_EQ(names(state.admin_privilege).back(), "Gpon");
  const std::string first_user_page = names(state.user_privilege).front();
  EXPECT_EQ(first_user_page, "Backup\\/Restore");
  EXPECT_EQ(first_user_page.size(), 15u);
  EXPECT_EQ(names(state.user_privilege).back(), "GPON_Status");
  EXPECT_EQ(state.admin_privilege.find(' '), std::string::npos);
  EXPECT_EQ(state.user_privilege.find(' '), std::string::npos);
}

TEST(PrivilegeTable, FiftyOneEntriesUnderThreeNames) {
  const PrivilegeTable table = privilege_commands();
  ASSERT_EQ(table.size(), 51u);
  EXPECT_THAT(privilege_commands_EX(), ElementsAreArray(table));
  EXPECT_THAT(privilege_commands_AX(), ElementsAreArray(table));

  // Entries counted from 1 as the sheet's privilege rows are.
  const auto entry = [&](std::size_t n) { return std::string(table[n - 1]); };
  EXPECT_EQ(entry(2), "Broadband");
  EXPECT_EQ(entry(17), "Parental_Controlcs");
  EXPECT_EQ(entry(24), "CallHistory_id");
  EXPECT_EQ(entry(40), "TR-069_Client");
  EXPECT_EQ(entry(47), "Firmware_Upgrade");
  EXPECT_EQ(entry(50), "Diagnostic_id");
  EXPECT_EQ(entry(51), "SFPManagement");

  // A menu entry lists the single entries that follow it.
  const auto joined = [&](std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t n = from; n <= to; ++n) text += (n == from ? "" : ",") + entry(n);
    return text;
  };
  EXPECT_EQ(entry(1), joined(2, 12));
  EXPECT_EQ(entry(13), joined(14, 19));
  EXPECT_EQ(entry(20), joined(21, 24));
  EXPECT_EQ(entry(25), joined(26, 34));
  EXPECT_EQ(entry(35),
            "System,User_Account,Remote_MGMT,SP_Domain,TR-069_Client,ZyEE,SNMP,Time,Email_Notify,"
            "Log_Setting,Log_Setting,Backup_Restore,Reboot,Diagnostic_id");
  for (std::size_t n = 1; n <= 51; ++n) {
    const bool menu = n == 1 || n == 13 || n == 20 || n == 25 || n == 35;
    EXPECT_EQ(entry(n).find(',') != std::string::npos, menu) << n;
    EXPECT_EQ(entry(n).find(' '), std::string::npos) << n;
  }
}

struct StateCase {
  std::string row_text;
  bool admin;
  bool user;
};

TEST(SetPrivilege, StateWords) {
  const std::vector<StateCase> cases = {
      {"true", true, true},
      {"TRUE", true, true},
      {"True", true, true},
      {" t r u e ", true, true},
      {"admin+user", true, true},
      {"Admin + User", true, true},
      {"  ADMIN+  user ", true, true},
      {"admin", true, false},
      {"Admin ", true, false},
      {"user", false, true},
      {" USER", false, true},
      {"false", false, false},
      {"FALSE", false, false},
      {"", false, false},
      {"user+admin", false, false},
      {"admin&user", false, false},
      {"admin,user", false, false},
      {"admin + user + guest", false, false},
      {"yes", false, false},
      {"admin\tuser", false, false},
      {"admin\t", false, false},
      {"1", false, false},
  };
  for (const StateCase& c : cases) {
    State state;
    std::ostringstream console;
    set_privilege(c.row_text, "Firewall", state, console);
    EXPECT_EQ(state.admin_privilege,
              std::string(kAdminPrivilegeBase) + (c.admin ? ",Firewall" : ""))
        << '"' << c.row_text << '"';
    EXPECT_EQ(state.user_privilege, std::string(kUserPrivilegeBase) + (c.user ? ",Firewall" : ""))
        << '"' << c.row_text << '"';
  }
}

TEST(SetPrivilege, ConsoleLinesForEveryCall) {
  State state;
  std::ostringstream console;
  set_privilege("", "SIP", state, console);
  set_privilege(" Admin + User ", "Log,Traffic_Status", state, console);
  set_privilege("nonsense", "Reboot", state, console);
  EXPECT_EQ(console.str(),
            "state received: \n"
            "command received: SIP\n"
            "state received: admin+user\n"
            "command received: Log,Traffic_Status\n"
            "state received: nonsense\n"
            "command received: Reboot\n");
}

TEST(SetPrivilege, MenuEntryAddsAllItsNamesToOneList) {
  State state;
  std::ostringstream console;
  set_privilege("admin", privilege_commands()[0], state, console);
  const std::vector<std::string> admin = names(state.admin_privilege);
  ASSERT_EQ(admin.size(), 14u + 11u);
  EXPECT_EQ(admin[14], "Broadband");
  EXPECT_EQ(admin.back(), "USB_Service");
  EXPECT_EQ(state.user_privilege, kUserPrivilegeBase);
}

TEST(RemoveDuplicates, KeepsEachNameOnceAtItsFirstOccurrence) {
  State state;
  std::ostringstream console;
  const PrivilegeTable table = privilege_commands();
  // Entries 35, 45 and 46 all grant "Log_Setting"; "Status" is in both base lists already.
  set_privilege("true", table[34], state, console);
  set_privilege("true", table[44], state, console);
  set_privilege("admin", table[45], state, console);
  set_privilege("user", "Status", state, console);
  set_privilege("user", "status", state, console);
  set_privilege("true", "Backup\\/Restore", state, console);
  remove_duplicates(state);

  const std::vector<std::string> admin = names(state.admin_privilege);
  const std::vector<std::string> user = names(state.user_privilege);
  EXPECT_EQ(std::set<std::string>(admin.begin(), admin.end()).size(), admin.size());
  EXPECT_EQ(std::set<std::string>(user.begin(), user.end()).size(), user.size());
  EXPECT_EQ(state.admin_privilege,
            std::string(kAdminPrivilegeBase) +
                ",System,User_Account,Remote_MGMT,SP_Domain,TR-069_Client,ZyEE,SNMP,Time,"
                "Email_Notify,Log_Setting,Backup_Restore,Reboot,Diagnostic_id,Backup\\/Restore");
  // Names compare exactly: "status" is not "Status".
  EXPECT_EQ(state.user_privilege,
            std::string(kUserPrivilegeBase) +
                ",System,User_Account,Remote_MGMT,SP_Domain,TR-069_Client,ZyEE,SNMP,Time,"
                "Email_Notify,Log_Setting,Backup_Restore,Reboot,Diagnostic_id,status");
  EXPECT_EQ(user.front(), "Backup\\/Restore");
}

TEST(RemoveDuplicates, ListsWithoutRepeatsStayAsTheyAre) {
  State state;
  remove_duplicates(state);
  EXPECT_EQ(state.admin_privilege, kAdminPrivilegeBase);
  EXPECT_EQ(state.user_privilege, kUserPrivilegeBase);
  state.admin_privilege = "b,a,c";
  state.user_privilege = "x";
  remove_duplicates(state);
  EXPECT_EQ(state.admin_privilege, "b,a,c");
  EXPECT_EQ(state.user_privilege, "x");
  state.admin_privilege = "a,a,a";
  remove_duplicates(state);
  EXPECT_EQ(state.admin_privilege, "a");
}

TEST(PrivilegeState, EveryRunStartsFromTheBaseLists) {
  RunState first;
  std::ostringstream console;
  set_privilege("true", "SIP", first.privileges, console);
  const RunState second;
  EXPECT_EQ(second.privileges.admin_privilege, kAdminPrivilegeBase);
  EXPECT_EQ(second.privileges.user_privilege, kUserPrivilegeBase);
}

}  // namespace
}  // namespace cpe::cfg_privilege
