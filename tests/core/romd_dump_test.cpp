#include "core/romd_dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dump_tree_reader.h"
#include "core/json_writer.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

DumpTree json(const char* text) { return read_dump_tree(text); }

// Compared as written text, so member order counts.
void expect_same(const DumpTree& actual, const DumpTree& expected) {
  EXPECT_EQ(write_json(actual.root()), write_json(expected.root()));
}

std::string error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const DumpFormatError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no DumpFormatError";
  return {};
}

struct PopCase {
  const char* input;
  const char* key;
  const char* expected;
};

TEST(RecursivePopkey, RemovesTheKeyAtEveryDepth) {
  const std::vector<PopCase> cases = {
      {R"({"Password":"p","a":1})", "Password", R"({"a":1})"},
      {R"({"a":{"b":{"Password":"p","c":2}},"d":3})", "Password", R"({"a":{"b":{"c":2}},"d":3})"},
      // Lists of lists.
      {R"([[{"shadow":"s","k":1}],[[{"x":{"shadow":"t","y":3}}]],"shadow"])", "shadow",
       R"([[{"k":1}],[[{"x":{"y":3}}]],"shadow"])"},
      // Maps of lists.
      {R"({"m":[{"smbpasswd":{"deep":[1,{"smbpasswd":2}]},"keep":true},{"n":[{"smbpasswd":"x"}]}]})",
       "smbpasswd", R"({"m":[{"keep":true},{"n":[{}]}]})"},
      // Exact key only: letter case and blanks count; values equal to the key stay.
      {R"({"password":1,"PASSWORD":2,"Password ":3,"Password":4,"v":"Password"})", "Password",
       R"({"password":1,"PASSWORD":2,"Password ":3,"v":"Password"})"},
      // The other members keep their order.
      {R"({"z":1,"Password":0,"a":2,"Password2":3,"m":4})", "Password",
       R"({"z":1,"a":2,"Password2":3,"m":4})"},
      // The member after a removed one is still looked at.
      {R"({"shadow":1,"a":{"shadow":2,"b":[{"shadow":3}]},"shadow2":4})", "shadow",
       R"({"a":{"b":[{}]},"shadow2":4})"},
      // Every member of a map can go.
      {R"({"Password":1})", "Password", R"({})"},
      {R"("Password")", "Password", R"("Password")"},
      {R"(null)", "Password", R"(null)"},
      {R"([1,2.5,true])", "Password", R"([1,2.5,true])"},
  };
  for (const PopCase& c : cases) {
    DumpTree data = json(c.input);
    recursive_popkey(data.root(), c.key);
    expect_same(data, json(c.expected));
  }
}

TEST(RecursivePopkey, SeveralKeysInOneWalkLeaveWhatOneWalkPerKeyLeaves) {
  // A removed member's value holds other keys: gone with it either way.
  const std::string input =
      R"({"Password":{"shadow":1},"a":[{"shadow":{"Password":2},"k":1},{"smbpasswd":3}],)"
      R"("b":{"c":{"DefaultPassword":4,"keep":5}}})";
  DumpTree one_walk = json(input.c_str());
  recursive_popkey(one_walk.root(), kLoginSecretKeys);
  DumpTree walk_per_key = json(input.c_str());
  for (const std::string_view key : kLoginSecretKeys) recursive_popkey(walk_per_key.root(), key);
  expect_same(one_walk, walk_per_key);
  expect_same(one_walk, json(R"({"a":[{"k":1},{}],"b":{"c":{"keep":5}}})"));
}

TEST(CleanWifi, EmptiesNetworkNamesAndRemovesKeys) {
  DumpTree dump = json(R"({
    "WiFi": {
      "Radio": [{"Channel": 6}],
      "SSID": [{"SSID": "Home", "Enable": true}, {"Enable": false}, {"SSID": ""}],
      "AccessPoint": [
        {"Security": {"ModeEnabled": "WPA2-Personal", "PreSharedKey": "a", "WEPKey": "b",
                      "KeyPassphrase": "c", "RekeyingInterval": 3600}, "Enable": true},
        {"Security": {"ModeEnabled": "None"}},
        {"Enable": false},
        {"Security": {"KeyPassphrase": {"nested": "gone"}}}
      ],
      "SSIDCount": 3
    },
    "SSID": [{"SSID": "outside WiFi stays"}]
  })");
  clean_wifi(dump);
  expect_same(dump, json(R"({
    "WiFi": {
      "Radio": [{"Channel": 6}],
      "SSID": [{"SSID": "", "Enable": true}, {"Enable": false, "SSID": ""}, {"SSID": ""}],
      "AccessPoint": [
        {"Security": {"ModeEnabled": "WPA2-Personal", "RekeyingInterval": 3600}, "Enable": true},
        {"Security": {"ModeEnabled": "None"}},
        {"Enable": false},
        {"Security": {}}
      ],
      "SSIDCount": 3
    },
    "SSID": [{"SSID": "outside WiFi stays"}]
  })"));
}

TEST(CleanWifi, MissingMembersArePassedOver) {
  for (const char* text : {R"({})", R"({"WiFi":{}})", R"({"WiFi":{"SSID":[]}})",
                           R"({"WiFi":{"AccessPoint":[]}})", R"({"Other":{"SSID":"x"}})"}) {
    DumpTree dump = json(text);
    clean_wifi(dump);
    expect_same(dump, json(text));
  }
}

TEST(CleanWifi, UnexpectedShapesAreErrorsAndChangeNothing) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"([{"WiFi":{}}])", "the ROM-D dump is a list, not a map"},
      {R"({"WiFi":[]})", "\"WiFi\" is a list, not a map"},
      {R"({"WiFi":{"SSID":{"SSID":"x"}}})", "\"WiFi\", \"SSID\" is a map, not a list"},
      {R"({"WiFi":{"SSID":[{"SSID":"x"},"y"]}})", "\"WiFi\", \"SSID\", entry 1 is a text"},
      {R"({"WiFi":{"SSID":[{"SSID":"x"}],"AccessPoint":[null]}})",
       "\"WiFi\", \"AccessPoint\", entry 0 is null"},
      {R"({"WiFi":{"SSID":[{"SSID":"x"}],"AccessPoint":[{"Security":{"WEPKey":"k"}},{"Security":"open"}]}})",
       "\"WiFi\", \"AccessPoint\", entry 1, \"Security\" is a text, not a map"},
  };
  for (const auto& [text, message] : cases) {
    DumpTree dump = json(text);
    EXPECT_THAT(error_of([&] { clean_wifi(dump); }), HasSubstr(message)) << text;
    expect_same(dump, json(text));
  }
}

TEST(CleanLoginGroups, RemovesTheFivePasswordKeysBelowLogGpOnly) {
  DumpTree dump = json(R"({
    "X_ZYXEL_LoginCfg": {
      "Password": "outside LogGp stays",
      "LogGp": [
        {"Level": "high", "Account": [{"Username": "supervisor", "Password": "p1",
          "DefaultPassword": "p2", "DefaultGuiPassword": "p3", "shadow": "$6$x", "smbpasswd": "h",
          "Shadow": "case differs, stays", "password": "stays", "Enabled": true}]},
        {"Level": "medium", "Page": "", "Account": [[{"Password": {"Hash": "x", "Salt": [1, 2]}}],
          {"Nested": {"smbpasswd": ["a", "b"], "kept": 1}}]},
        {"DefaultGuiPassword": "p", "Level": "low"}
      ]
    },
    "Services": {"FTP": {"Password": "not a login group, stays", "shadow": "stays"}}
  })");
  clean_login_groups(dump);
  expect_same(dump, json(R"({
    "X_ZYXEL_LoginCfg": {
      "Password": "outside LogGp stays",
      "LogGp": [
        {"Level": "high", "Account": [{"Username": "supervisor",
          "Shadow": "case differs, stays", "password": "stays", "Enabled": true}]},
        {"Level": "medium", "Page": "", "Account": [[{}], {"Nested": {"kept": 1}}]},
        {"Level": "low"}
      ]
    },
    "Services": {"FTP": {"Password": "not a login group, stays", "shadow": "stays"}}
  })"));
}

TEST(CleanLoginGroups, MissingMembersArePassedOverOtherShapesAreErrors) {
  for (const char* text :
       {R"({})", R"({"X_ZYXEL_LoginCfg":{}})", R"({"X_ZYXEL_LoginCfg":{"Password":"x"}})"}) {
    DumpTree dump = json(text);
    clean_login_groups(dump);
    expect_same(dump, json(text));
  }
  DumpTree as_map = json(R"({"X_ZYXEL_LoginCfg":{"LogGp":{"Password":"x","k":1}}})");
  clean_login_groups(as_map);
  expect_same(as_map, json(R"({"X_ZYXEL_LoginCfg":{"LogGp":{"k":1}}})"));

  DumpTree listed = json(R"({"X_ZYXEL_LoginCfg":[{"LogGp":[]}]})");
  EXPECT_THAT(error_of([&] { clean_login_groups(listed); }),
              HasSubstr("\"X_ZYXEL_LoginCfg\" is a list, not a map"));
  DumpTree top = json(R"("text")");
  EXPECT_THAT(error_of([&] { clean_login_groups(top); }), HasSubstr("is a text, not a map"));
}

TEST(InjectPrivileges, SetsPageOfTheSecondAndThirdGroup) {
  DumpTree dump = json(R"({"X_ZYXEL_LoginCfg":{"LogGp":[
      {"Level":"high","Page":"all"},
      {"Level":"medium","Page":"old","Enable":true},
      {"Level":"low","Enable":true},
      {"Level":"guest"}]}})");
  inject_privileges(dump, "Status,Gpon", "Backup\\/Restore,ROMD");
  EXPECT_EQ(write_json(dump.root()),
            "{\n"
            "  \"X_ZYXEL_LoginCfg\":{\n"
            "    \"LogGp\":[\n"
            "      {\n"
            "        \"Level\":\"high\",\n"
            "        \"Page\":\"all\"\n"
            "      },\n"
            "      {\n"
            "        \"Level\":\"medium\",\n"
            "        \"Page\":\"Status,Gpon\",\n"
            "        \"Enable\":true\n"
            "      },\n"
            "      {\n"
            "        \"Level\":\"low\",\n"
            "        \"Enable\":true,\n"
            "        \"Page\":\"Backup\\\\/Restore,ROMD\"\n"
            "      },\n"
            "      {\n"
            "        \"Level\":\"guest\"\n"
            "      }\n"
            "    ]\n"
            "  }\n"
            "}");
}

TEST(InjectPrivileges, MissingLoginGroupsAreErrorsAndChangeNothing) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({})", "has no \"X_ZYXEL_LoginCfg\""},
      {R"({"X_ZYXEL_LoginCfg":{}})", "has no \"X_ZYXEL_LoginCfg\", \"LogGp\""},
      {R"({"X_ZYXEL_LoginCfg":{"LogGp":{"1":{}}}})", "\"LogGp\" is a map, not a list"},
      {R"({"X_ZYXEL_LoginCfg":{"LogGp":[]}})", "has 0 login groups"},
      {R"({"X_ZYXEL_LoginCfg":{"LogGp":[{},{"Page":""}]}})",
       "has 2 login groups in \"X_ZYXEL_LoginCfg\", \"LogGp\"; access privileges need a second "
       "(admin) and a third (user) one"},
      {R"({"X_ZYXEL_LoginCfg":{"LogGp":[{},{"Page":""},[]]}})", "entry 2 is a list, not a map"},
      {R"({"X_ZYXEL_LoginCfg":"none"})", "\"X_ZYXEL_LoginCfg\" is a text, not a map"},
      {R"([])", "the ROM-D dump is a list, not a map"},
  };
  for (const auto& [text, message] : cases) {
    DumpTree dump = json(text);
    EXPECT_THAT(error_of([&] { inject_privileges(dump, "a", "b"); }), HasSubstr(message)) << text;
    expect_same(dump, json(text));
  }
}

TEST(ParseRomdDump, KeepsMemberOrderAndText) {
  const DumpTree dump = parse_romd_dump("\r\n{\"b\":1,\"a\":\"Zürich \\u00e9\",\"c\":[]}\n");
  EXPECT_EQ(write_json(dump.root()), "{\n  \"b\":1,\n  \"a\":\"Zürich é\",\n  \"c\":[]\n}");
}

TEST(ParseRomdDump, AnswersThatAreNotTheDump) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "the answer to \"zycli cfgdump romd\" is empty"},
      {" \n", "is empty"},
      {"sh: zycli: not found\n", "is not JSON: it stops being JSON at line 1, column 1"},
      {"{\n  \"a\":1,\n  \"b\":tru\n}", "is not JSON: it stops being JSON at line 3, column"},
      {"{\"a\":1}\nroot@router:~# ", "is not JSON: it stops being JSON at line 2"},
      {"{\"a\":\"cut off", "is not JSON: it ends before the JSON is complete (13 bytes)"},
      {"{\"a\":\"\xff\"}", "is not JSON"},
      {"[{\"WiFi\":{}}]", "is JSON but a list, not the ROM-D dump's map"},
      {"\"text\"", "is JSON but a text"},
      {"{\"a\":1e400}", "holds a number too large to be read"},
      {"{\"a\":" + std::string(512, '[') + std::string(512, ']') + "}",
       "the ROM-D dump is nested deeper than 512 levels"},
      {"{\"a\":" + std::string(100000, '['), "the ROM-D dump is nested deeper than 512 levels"},
  };
  for (const auto& [answer, message] : cases) {
    EXPECT_THAT(error_of([&] { parse_romd_dump(answer); }), HasSubstr(message)) << answer;
  }
  // The outermost map and 511 lists: the deepest dump that reads.
  EXPECT_NO_THROW(parse_romd_dump("{\"a\":" + std::string(511, '[') + std::string(511, ']') + "}"));
}

TEST(ParseRomdDump, ErrorNeverQuotesTheDump) {
  const std::string answer = "{\"Password\":\"S3cr3t-Passw0rd\" \"KeyPassphrase\":\"WiFiKey99\"}";
  const std::string message = error_of([&] { parse_romd_dump(answer); });
  EXPECT_THAT(message, HasSubstr("line 1, column"));
  EXPECT_THAT(message, Not(HasSubstr("S3cr3t")));
  EXPECT_THAT(message, Not(HasSubstr("WiFiKey99")));
  const std::string truncated = "{\"Password\":\"S3cr3t-Passw";
  EXPECT_THAT(error_of([&] { parse_romd_dump(truncated); }), Not(HasSubstr("S3cr3t")));
}

}  // namespace
}  // namespace cpe
