// Which members the history empties, in a dump tree and in the run's record, and which it keeps.
#include "history/secret_members.h"

#include <gtest/gtest.h>

#include "core/dump_tree_reader.h"
#include "core/json_writer.h"

namespace cpe {
namespace {

TEST(SecretMembers, NamesHoldingASecretWordInAnyCase) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Password", true},     {"X_ZYXEL_AdminPassword", true},
      {"AuthPassword", true}, {"KeyPassphrase", true},
      {"Secret", true},       {"SharedSecretKey", true},
      {"PreSharedKey", true}, {"X_ZYXEL_PSK", true},
      {"AutoGenPSK", true},   {"WEPKey", true},
      {"PrivateKey", true},   {"private_key", false},
      {"Username", false},    {"SSID", false},
      {"smbpasswd", false},   {"SerialNumber", false},
      {"KeyNumber", false},   {"", false},
  };
  for (const auto& [name, secret] : cases) EXPECT_EQ(is_secret_member_name(name), secret) << name;
}

TEST(SecretMembers, EverySecretValueOfADumpBecomesRemovedAtAnyDepth) {
  DumpTree tree = read_dump_tree(R"({
    "A": {"Password": "p1", "List": [{"B": [{"PSK": {"deep": "p2"}}]}, "keep"]},
    "WEPKey": [1, 2], "Secret": null, "Name": "password in a value stays"
  })");
  remove_secret_values(tree);
  EXPECT_EQ(write_json(tree.root()),
            "{\n"
            "  \"A\":{\n"
            "    \"Password\":\"(removed)\",\n"
            "    \"List\":[\n"
            "      {\n"
            "        \"B\":[\n"
            "          {\n"
            "            \"PSK\":\"(removed)\"\n"
            "          }\n"
            "        ]\n"
            "      },\n"
            "      \"keep\"\n"
            "    ]\n"
            "  },\n"
            "  \"WEPKey\":\"(removed)\",\n"
            "  \"Secret\":\"(removed)\",\n"
            "  \"Name\":\"password in a value stays\"\n"
            "}");
}

TEST(SecretMembers, TheRecordLosesSecretMembersAndTheValuesOfSecretOptions) {
  nlohmann::ordered_json record = nlohmann::ordered_json::parse(R"({
    "router": "192.168.1.1", "acs_password": "x",
    "problem_list": [{"command": "cfg voip edit --AuthPassword p1  --Enable 1"},
                     {"command": "cfg wlan edit --PreSharedKey p2"},
                     {"command": "cfg wlan edit --AutoGenPSK --SSID home"},
                     {"command": "cfg ntp edit --Server pool.ntp.org"}]
  })");
  remove_secret_values(record);
  EXPECT_EQ(record["router"], "192.168.1.1");
  EXPECT_EQ(record["acs_password"], "(removed)");
  EXPECT_EQ(record["problem_list"][0]["command"],
            "cfg voip edit --AuthPassword (removed)  --Enable 1");
  EXPECT_EQ(record["problem_list"][1]["command"], "cfg wlan edit --PreSharedKey (removed)");
  EXPECT_EQ(record["problem_list"][2]["command"], "cfg wlan edit --AutoGenPSK --SSID home");
  EXPECT_EQ(record["problem_list"][3]["command"], "cfg ntp edit --Server pool.ntp.org");
}

}  // namespace
}  // namespace cpe
