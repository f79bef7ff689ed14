// cpe-configure preview as a technician runs it: the binary on the example sheets and on CSV
// files of the awkward kinds that exports produce.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace cpe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

struct Output {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs cpe-configure with `args` (plain words, no shell characters) and collects stdout and
// stderr apart.
Output cpe_configure(const std::string& args) {
  const std::string err_path =
      ::testing::TempDir() + "preview-stderr-" + std::to_string(::getpid()) + ".txt";
  const std::string command = std::string(CPE_CONFIGURE) + " " + args + " 2>" + err_path;
  Output result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_path, std::ios::binary);
  std::ostringstream text;
  text << err.rdbuf();
  result.err = text.str();
  std::remove(err_path.c_str());
  return result;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

long count_lines(const std::vector<std::string>& all, const std::string& line) {
  return std::count(all.begin(), all.end(), line);
}

std::string example(const std::string& name) { return std::string(CPE_EXAMPLES_DIR) + "/" + name; }

TEST(Preview, ExampleSheetsRunToTheEnd) {
  struct Case {
    std::string args;
    long saves;
    bool lists_interfaces;
  };
  const std::vector<Case> cases = {
      // Bridge is N/A in the V4 sheet and IPTV in the V3 sheet: one save fewer than 14 each.
      {"--practice V4 --device AX7501 --sheet " + example("best-practice-v4.csv"), 13, true},
      {"--practice V3 --device EX5601-T0 --sheet " + example("best-practice-v3.csv"), 13, true},
      {"--practice 'Best Practice V3' --device 'Zyxel WX 5600' --sheet " + example("wx5600-v3.csv"),
       10, false},
  };
  for (const Case& c : cases) {
    const Output run = cpe_configure("preview --print commands " + c.args);
    // 7: the V3 sheet adds MGMT, which the EX 5601-T0 has from the factory, and the router says so.
    EXPECT_EQ(run.status, c.args.find("V3 --device EX5601-T0") != std::string::npos ? 7 : 0)
        << c.args;
    const auto sent = lines(run.out);
    ASSERT_GE(sent.size(), 3u) << c.args;
    // The dump before clearing, read from the model as a run reads it from the router.
    EXPECT_THAT(
        std::vector<std::string>(sent.begin(), sent.begin() + 3),
        ElementsAre("zycli cfgdump romd", "sys atcd", "sys atcr reboot -f > /dev/null 2>&1 &"));
    EXPECT_EQ(count_lines(sent, "zycli save_default save romd"), c.saves) << c.args;
    EXPECT_EQ(count_lines(sent, "cfg wan get"), c.lists_interfaces ? 1 : 0) << c.args;
    EXPECT_EQ(sent.back(), "zycli cfgdump romd") << c.args;
  }
}

TEST(Preview, MessagePaneOfACleanSheet) {
  const Output run =
      cpe_configure("preview --practice V4 --device AX7501 --print message --sheet " +
                    example("best-practice-v4.csv"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "NTP is currently disabled in this version.\n"
            "ROM-D dump not saved: no file was chosen\n"
            "Successfully finished with ZyCLI \n SSH Connection Closed\n");
}

TEST(Preview, LogPaneHoldsEveryCommandWithItsAnswerAndAnEmptyLine) {
  const Output run = cpe_configure("preview --practice V4 --device AX7501 --print log --sheet " +
                                   example("best-practice-v4.csv"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind(
                "Reading the router's dump before clearing\nClearing Configuration and ROM-D\n", 0),
            0u);
  EXPECT_THAT(run.out, HasSubstr("cfg firewall edit --Level Medium --enableDos 1\n"
                                 "Operation succeeded\n\n\n\n"));
  EXPECT_THAT(run.out, HasSubstr("Closing Secure Shell\nConnection Closed.\n"));
}

TEST(Preview, InterfacesOptionDecidesBetweenAddAndEdit) {
  const std::string sheet =
      " --practice V4 --device AX7501 --sheet " + example("best-practice-v4.csv");
  const auto none = lines(cpe_configure("preview --print commands --interfaces ''" + sheet).out);
  const auto listed =
      lines(cpe_configure("preview --print commands --interfaces ETHWAN,MGMT" + sheet).out);
  const auto starts = [](const std::vector<std::string>& all, const std::string& prefix) {
    return std::count_if(all.begin(), all.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(starts(none, "cfg wan edit --Name ETHWAN"), 0);
  EXPECT_EQ(starts(none, "cfg wan add --Name ETHWAN"), 1);
  EXPECT_EQ(starts(listed, "cfg wan edit --Name ETHWAN"), 1);
  EXPECT_EQ(starts(listed, "cfg wan edit --Name MGMT"), 1);
}

class PreviewFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cpe_preview_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(PreviewFiles, QuotedFieldsCrlfShortRowsAndATruncatedGrid) {
  // Grid rows 0-49 are empty; the home networking rows follow; the export ends there.
  std::string csv;
  for (int r = 0; r < 50; ++r) csv += "\r\n";
  csv += "Home Networking,LAN IP,,,\"192.168.1.1\"\r\n";
  csv += "\"IGMP, snooping\",,,,standard,\r\n";
  csv += ",,,,\"192.168.1.2-192.168.1.254\"\r\n";
  csv += ",,,,\"Static \"\"from\"\" ISP\"\r\n";
  csv += ",,,,TRUE\r\n";
  csv += ",,\r\n";
  const fs::path sheet = write("export.csv", csv);
  const Output run =
      cpe_configure("preview --practice V4 --device AX7501 --accept-all --print commands --sheet " +
                    sheet.string());
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(lines(run.out),
              ::testing::Contains(
                  "cfg lan edit --Name Default --EnableDHCP 1 --DHCPType DHCPServer "
                  "--DHCP_AutoReserveLanIp 1 --DHCP_LeaseTime 86400 --IPAddress 192.168.1.1 "
                  "--IGMPSnoopingMode Standard --DHCP_MinAddress 192.168.1.2 --DHCP_MaxAddress "
                  "192.168.1.254 --DNS_Type FromISP"));
  EXPECT_THAT(lines(run.out), ::testing::Contains("cfg lanadv edit --NATTEnable 1 --UPnPEnable 1"));
}

TEST_F(PreviewFiles, DumpIsSavedCleanedWithPrivileges) {
  const fs::path saved = dir_ / "config.json";
  const Output run =
      cpe_configure("preview --practice V4 --device EX5601-T0 --privileges --save " +
                    saved.string() + " --print message --sheet " + example("best-practice-v4.csv"));
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("Access Privileges added ...\n"));
  std::ifstream in(saved);
  const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump.back(), '}');
  const auto doc = nlohmann::ordered_json::parse(dump);
  for (const auto& ap : doc["WiFi"]["AccessPoint"])
    EXPECT_FALSE(ap["Security"].contains("PreSharedKey"));
  for (const auto& ssid : doc["WiFi"]["SSID"]) EXPECT_EQ(ssid["SSID"], "");
  const std::string groups = doc["X_ZYXEL_LoginCfg"]["LogGp"].dump();
  for (const char* key : {"\"Password\"", "\"DefaultPassword\"", "\"DefaultGuiPassword\"",
                          "\"shadow\"", "\"smbpasswd\""}) {
    EXPECT_THAT(groups, Not(HasSubstr(key)));
  }
  EXPECT_THAT(doc["X_ZYXEL_LoginCfg"]["LogGp"][2]["Page"].get<std::string>(),
              HasSubstr("Backup\\/Restore"));
}

TEST_F(PreviewFiles, GoogleAddressesGoToTheSheetsReader) {
  // No credentials.json here: the run must say so rather than read the address as a file.
  const Output run = cpe_configure(
      "preview --practice V4 --device AX7501 --print message --page cpe-config --sheet "
      "https://docs.google.com/spreadsheets/d/1AbCdEf/edit");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("cpe-configure preview: "));
  EXPECT_THAT(run.err, HasSubstr("credentials.json"));
}

TEST_F(PreviewFiles, UnreadableInputsAreClearFailures) {
  EXPECT_EQ(cpe_configure("preview --practice V9 --device AX7501 --sheet x.csv").status, 2);
  EXPECT_EQ(cpe_configure("preview --practice V4 --device AX9 --sheet x.csv").status, 2);
  const Output missing =
      cpe_configure("preview --practice V4 --device AX7501 --print message --sheet " +
                    (dir_ / "absent.csv").string());
  EXPECT_EQ(missing.status, 2);
  EXPECT_THAT(missing.err, HasSubstr("cpe-configure preview: no such sheet file: "));
  const fs::path bad = write("bad.csv", "a,b\n\xff\xfe,c\n");
  const Output garbled = cpe_configure(
      "preview --practice V4 --device AX7501 --print message --sheet " + bad.string());
  EXPECT_EQ(garbled.status, 1);
  EXPECT_THAT(garbled.out, HasSubstr("UTF-8"));
  EXPECT_EQ(
      cpe_configure("preview --practice V4 --device AX7501 --romd " +
                    (dir_ / "none.json").string() + " --sheet " + example("best-practice-v4.csv"))
          .status,
      2);
}

}  // namespace
}  // namespace cpe
