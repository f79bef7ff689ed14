// The example customer sheets in examples/ are what staff copy when they fill in a real sheet,
// so they must match the layouts row for row: these tests read each CSV file as the sheet source
// would deliver it and check every section's rows, comments and gates against the layout that a
// run picks for that sheet, and the commands of the sections whose translators exist.

#include "support/example_sheets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/extraction.h"
#include "core/grid.h"
#include "core/layouts.h"
#include "core/models.h"
#include "core/run_state.h"
#include "core/run_target.h"
#include "core/section_text.h"
#include "core/text_forms.h"

#ifndef CPE_EXAMPLES_DIR
#error "CPE_EXAMPLES_DIR must name the examples directory"
#endif

namespace cpe {
namespace {

using ::testing::IsEmpty;
using Records = std::vector<std::vector<std::string>>;

// Just enough RFC 4180 for the example files: quoted fields with doubled quotes, LF or CRLF
// record ends. Throws std::runtime_error on text that no conforming writer produces.
Records parse_csv(std::string_view text) {
  Records records;
  std::vector<std::string> record;
  std::string field;
  bool in_quotes = false;
  bool after_quotes = false;  // a closed quoted field must end here
  auto end_field = [&] {
    record.push_back(std::move(field));
    field.clear();
    after_quotes = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_quotes) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        in_quotes = false;
        after_quotes = true;
      }
      continue;
    }
    if (c == ',') {
      end_field();
    } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      end_field();
      records.push_back(std::move(record));
      record.clear();
    } else if (after_quotes) {
      throw std::runtime_error("text after a closing quote in record " +
                               std::to_string(records.size() + 1));
    } else if (c == '"') {
      if (!field.empty()) {
        throw std::runtime_error("quote inside an unquoted field in record " +
                                 std::to_string(records.size() + 1));
      }
      in_quotes = true;
    } else {
      field += c;
    }
  }
  if (in_quotes) throw std::runtime_error("unterminated quoted field at the end of the file");
  if (!field.empty() || !record.empty() || after_quotes) {
    end_field();
    records.push_back(std::move(record));
  }
  return records;
}

// The grid as the sheet service delivers it: trailing empty cells and trailing empty rows left out.
Grid to_grid(Records records) {
  Grid grid;
  for (auto& record : records) {
    while (!record.empty() && record.back().empty()) record.pop_back();
    grid.push_back(std::move(record));
  }
  while (!grid.empty() && grid.back().empty()) grid.pop_back();
  return grid;
}

std::string read_example(const std::string& name) {
  const std::string path = std::string(CPE_EXAMPLES_DIR) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ParseCsv, ReadsQuotedFieldsAndRejectsBrokenQuotes) {
  EXPECT_EQ(parse_csv("a,\"b, c\",\"say \"\"hi\"\"\",\n,,\r\nlast"),
            (Records{{"a", "b, c", "say \"hi\"", ""}, {"", "", ""}, {"last"}}));
  EXPECT_EQ(parse_csv("\"\"\n"), (Records{{""}}));
  EXPECT_THROW(parse_csv("a,\"open\n"), std::runtime_error);
  EXPECT_THROW(parse_csv("a,\"b\"c\n"), std::runtime_error);
  EXPECT_THROW(parse_csv("a,b\"c\n"), std::runtime_error);
}

// One section as a template labels it: title in column A of its first row, field names in
// column B of its first and last rows.
struct Labels {
  std::string_view prefix;
  std::string_view title;
  std::string_view first_field;
  std::string_view last_field;
};

// Each template version's sections; a model's layout may read fewer of a section's rows.
const std::vector<Labels>& template_labels(Practice practice) {
  static const std::vector<Labels> kV4 = {
      {"wan", "Broadband WAN", "Interface enabled", "IP mode"},
      {"mgmt", "MGMT", "Interface enabled", "IP mode"},
      {"iptv", "IPTV", "Interface enabled", "IP mode"},
      {"bridge", "Bridge", "Interface enabled", "Bridged mode"},
      {"wanvoip", "WAN VoIP", "Interface enabled", "IP mode"},
      {"homenet", "Home Networking", "LAN IP address", "IPv6 on LAN"},
      {"wifi", "WiFi 2.4 GHz", "One SSID", "Max clients"},
      {"wifi5", "WiFi 5 GHz", "5 GHz enabled", "Multicast forwarding"},
      {"sec", "Security", "Firewall level", "DoS protection"},
      {"voip", "VoIP", "Service provider name", "Outbound proxy"},
      {"aclsp", "Service Provider Access", "HTTP", "Trust domains"},
      {"acl", "Remote Management ACL", "HTTP", "Ping"},
      {"acs", "ACS", "CWMP enabled", "Bound interface"},
      {"ntp", "NTP", "NTP servers", "NTP servers"},
      {"log", "Log", "System log enabled", "IGMP"},
      {"seclog", "Security Log", "Account", "MAC filter"},
      {"accp", "Access Privileges", "Network Setting (all pages)", "Diagnostic"},
  };
  static const std::vector<Labels> kV3 = {
      {"wan", "Broadband WAN", "Interface enabled", "IP mode"},
      {"mgmt", "MGMT", "Interface enabled", "Bridged mode"},
      {"iptv", "IPTV", "Interface enabled", "Bridged mode"},
      {"bridge", "Bridge", "Interface enabled", "Bridged mode"},
      {"wanvoip", "WAN VoIP", "Interface enabled", "Bridged mode"},
      {"homenet", "Home Networking", "LAN IP address", "UPnP"},
      {"wifi", "WiFi 2.4 GHz", "One SSID", "Max clients"},
      {"wifi5", "WiFi 5 GHz", "5 GHz enabled", "Max clients"},
      {"sec", "Security", "Firewall level", "DoS protection"},
      {"voip", "VoIP", "Service provider name", "Bound interface"},
      {"aclsp", "Service Provider Access", "HTTP", "Trust domains"},
      {"acl", "Remote Management ACL", "HTTP", "Ping"},
      {"acs", "ACS", "CWMP enabled", "Bound interface"},
      {"ntp", "NTP", "NTP servers", "NTP servers"},
      {"log", "Log", "WAN DHCP", "IGMP"},
      {"seclog", "Security Log", "Account", "MAC filter"},
      {"accp", "Access Privileges", "Network Setting (all pages)", "Diagnostic"},
  };
  return practice == Practice::v4 ? kV4 : kV3;
}

// How many rows the template version's generic layout gives the section (0: none).
int template_rows(Practice practice, std::string_view prefix) {
  const SectionLayouts& generic = practice == Practice::v4 ? kGenericV4Layout : kGenericV3Layout;
  const SectionRows* section = generic.find(prefix);
  return section == nullptr ? 0 : section->end - section->start;
}

using Example = testing::ExampleSheet;

const Example& example(std::string_view file) {
  static const std::vector<Example> kExamples = testing::example_sheets();
  for (const Example& e : kExamples) {
    if (e.file() == file) return e;
  }
  throw std::invalid_argument("no example " + std::string(file));
}

// A sheet read and its layout chosen, as a run does before it touches the device.
struct Loaded {
  Grid grid;
  RunState state;

  const SectionLayout& layout(std::string_view prefix) const {
    return state.traversal_dict.at(std::string(prefix));
  }
  std::string cell(int row, int column) const { return cell_text(grid, row, column); }
};

Loaded load(const Example& e) {
  Loaded loaded{to_grid(parse_csv(read_example(e.file()))), {}};
  choose_layout({.practice = e.practice, .device = e.device}, loaded.state);
  return loaded;
}

TEST(ExampleSheets, AreRfc4180WithSevenColumnsAndLfLineEnds) {
  ASSERT_FALSE(testing::example_sheets().empty()) << "the device table names no example sheet";
  for (const Example& e : testing::example_sheets()) {
    SCOPED_TRACE(e.file());
    const std::string text = read_example(e.file());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const Records records = parse_csv(text);
    // A sheet ends with its access privilege rows.
    const SectionRows* accp = e.layout().sections.find("accp");
    ASSERT_NE(accp, nullptr);
    EXPECT_EQ(records.size(), static_cast<std::size_t>(accp->end));
    for (std::size_t r = 0; r < records.size(); ++r) {
      EXPECT_EQ(records[r].size(), 7u) << "sheet row " << r + 1;
    }
  }
}

TEST(ExampleSheets, LabelledRowsSitWhereTheLayoutReadsThem) {
  for (const Example& e : testing::example_sheets()) {
    SCOPED_TRACE(e.file());
    const std::vector<Labels>& template_sections = template_labels(e.practice);
    const Loaded sheet = load(e);
    std::set<int> section_starts;
    for (const auto& [prefix, rows] : sheet.state.traversal_dict) section_starts.insert(rows.start);

    for (const auto& [prefix, rows] : sheet.state.traversal_dict) {
      if (rows.start == rows.end) continue;  // read by no section on this device
      SCOPED_TRACE(prefix);
      const auto labels = std::find_if(template_sections.begin(), template_sections.end(),
                                       [&](const Labels& l) { return l.prefix == prefix; });
      ASSERT_NE(labels, template_sections.end()) << "the template labels no section for it";
      EXPECT_EQ(sheet.cell(rows.start, 0), labels->title) << "sheet row " << rows.start + 1;
      EXPECT_EQ(sheet.cell(rows.start, 1), labels->first_field) << "sheet row " << rows.start + 1;
      // A layout that reads fewer of the section's rows than the template holds (the WX 5600's
      // home networking) ends inside it.
      const bool whole_section = rows.end - rows.start == template_rows(e.practice, prefix);
      if (whole_section) {
        EXPECT_EQ(sheet.cell(rows.end - 1, 1), labels->last_field) << "sheet row " << rows.end;
      }
      for (int r = rows.start; r < rows.end; ++r) {
        EXPECT_FALSE(sheet.cell(r, 1).empty()) << "unlabelled sheet row " << r + 1;
        if (r > rows.start) {
          EXPECT_EQ(sheet.cell(r, 0), "") << "title inside, sheet row " << r + 1;
        }
        if (sheet.cell(r, 1) != "(reserved)") {
          EXPECT_FALSE(sheet.cell(r, kColumnE).empty()) << "no customer value, sheet row " << r + 1;
        }
      }
      if (!whole_section) continue;
      // The row after a section belongs to no section unless it starts the next one or holds
      // the value that a comment-next-line row reads.
      const bool next_line_comment =
          std::count(rows.comment_rows.begin(), rows.comment_rows.end(), rows.end - 1) > 0;
      if (!section_starts.contains(rows.end) && !(prefix == "voip" && next_line_comment)) {
        EXPECT_EQ(sheet.cell(rows.end, 1), "")
            << "field after the section, sheet row " << rows.end + 1;
      }
    }
  }
}

TEST(ExampleSheets, CommentsStandOnlyOnCommentRows) {
  const std::set<std::string> kCommentFields = {
      "Interface enabled", "DHCP option 60",  "VLAN",          "SSID", "Trust domains",
      "ACS URL",           "Bound interface", "Outbound proxy"};
  for (const Example& e : testing::example_sheets()) {
    SCOPED_TRACE(e.file());
    const Loaded sheet = load(e);
    std::set<int> comment_rows;
    for (const auto& [prefix, rows] : sheet.state.traversal_dict) {
      for (int r : rows.comment_rows) {
        comment_rows.insert(r);
        EXPECT_TRUE(kCommentFields.contains(sheet.cell(r, 1)))
            << prefix << ": sheet row " << r + 1 << " is no comment field";
      }
    }
    // A comment anywhere else is never read: the sheet would promise what the run ignores.
    // Sheet rows 1 to 3 are the sheet's own heading.
    for (int r = 3; r < static_cast<int>(sheet.grid.size()); ++r) {
      if (!sheet.cell(r, kColumnF).empty()) {
        EXPECT_TRUE(comment_rows.contains(r)) << "comment on sheet row " << r + 1;
      }
    }
  }
}

// Gates and comments that decide what a run does with a section.
TEST(ExampleSheets, GateAndCommentCellsSayWhatTheSheetMeans) {
  struct Cell {
    std::string_view file;
    std::string_view prefix;
    int offset;  // row within the section
    std::string_view value;
    std::string_view comment;
  };
  const std::vector<Cell> cases = {
      {"best-practice-v4.csv", "wan", 0, "TRUE", "ETHWAN"},
      {"best-practice-v4.csv", "wan", 2, "Hostname + Interface", ""},
      {"best-practice-v4.csv", "wan", 3, "TRUE", "Q 101 P 1"},
      {"best-practice-v4.csv", "mgmt", 0, "TRUE", "MGMT"},
      {"best-practice-v4.csv", "mgmt", 2, "TRUE", "examplenet-mgmt"},
      {"best-practice-v4.csv", "mgmt", 3, "TRUE", "Q 102 P 6"},
      {"best-practice-v4.csv", "iptv", 0, "TRUE", "IPTV"},
      {"best-practice-v4.csv", "iptv", 3, "TRUE", "Q 103 P 4"},
      {"best-practice-v4.csv", "bridge", 0, "N/A", ""},
      {"best-practice-v4.csv", "wanvoip", 0, "TRUE", "VOIP"},
      {"best-practice-v4.csv", "wanvoip", 3, "TRUE", "Q 104 P 5"},
      {"best-practice-v4.csv", "wifi", 1, "HomeNet-2G, HomeNet-5G", ""},
      {"best-practice-v4.csv", "aclsp", 8, "TRUE", "198.51.100.0/24, 203.0.113.0/24"},
      {"best-practice-v4.csv", "acs", 3, "https://acs.example.net:7547/cwmp", ""},
      {"best-practice-v4.csv", "acs", 5, "TRUE", "MGMT"},
      {"best-practice-v3.csv", "wan", 3, "TRUE", "Q 10 P 0"},
      {"best-practice-v3.csv", "mgmt", 2, "Hostname + Interface", ""},
      {"best-practice-v3.csv", "iptv", 0, "N/A", ""},
      {"best-practice-v3.csv", "bridge", 0, "TRUE", ""},
      {"best-practice-v3.csv", "wanvoip", 0, "False", ""},
      {"best-practice-v3.csv", "acs", 3, "Vorlasse Parking Space", ""},
      {"best-practice-v3.csv", "acs", 5, "false", ""},
      {"wx5600-v3.csv", "wifi", 1, "ExampleNet-Mesh", ""},
      {"wx5600-v3.csv", "acs", 3, "https://acs.example.net/cwmp", ""},
  };
  for (const Cell& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::string(c.prefix));
    const Loaded sheet = load(example(c.file));
    const SectionLayout& rows = sheet.layout(c.prefix);
    std::ostringstream console;
    const ValueList values =
        assign_customer_config(rows.start, rows.end, 1, sheet.grid, rows.comment_rows, console);
    ASSERT_LT(c.offset, static_cast<int>(values.size()));
    const Value& value = values[c.offset];
    ASSERT_TRUE(value.is_pair()) << "row " << c.offset << " is no comment row";
    EXPECT_EQ(value.customer_value(), c.value);
    EXPECT_EQ(value.comment(), c.comment);
  }
}

TEST(ExampleSheets, VoipRowsFeedTheTranslatorsInTheirOrder) {
  const std::vector<std::string> kTextFields = {
      "Service provider name", "Local SIP port",  "Proxy port",
      "SIP server address",    "SIP server port", "User agent domain",
      "RFC 3262 (PRACK)",      "Dial flags",      "Bound interface"};
  const std::set<std::string> kSkipWords = {"zyxeldefault", "zyxeldefault/notconfigured", "n/a"};
  {
    SCOPED_TRACE("V4: rows 77-85 texts, 86 unused, 87 proxy with the port of row 88");
    const Loaded sheet = load(example("best-practice-v4.csv"));
    const SectionLayout& rows = sheet.layout("voip");
    const ValueList values = assign_customer_config_when_comment_nextline(
        rows.start, rows.end, 1, sheet.grid, rows.comment_rows);
    ASSERT_EQ(values.size(), 11u);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(sheet.cell(rows.start + i, 1), kTextFields[i])
          << "sheet row " << rows.start + i + 1;
      EXPECT_FALSE(values[i].is_pair());
    }
    EXPECT_EQ(sheet.cell(85, 1), "(reserved)");
    EXPECT_EQ(sheet.cell(86, 1), "Outbound proxy");
    EXPECT_EQ(sheet.cell(87, 1), "Outbound proxy port");
    EXPECT_EQ(values[10], Value("198.51.100.20", "5060"));
    EXPECT_FALSE(kSkipWords.contains(text::cleaned(values[0].text())));
  }
  {
    SCOPED_TRACE("V3: rows 66-73 texts, 74 proxy with the port of row 75, 76 interface");
    const Loaded sheet = load(example("best-practice-v3.csv"));
    const SectionLayout& rows = sheet.layout("voip");
    const ValueList values = assign_customer_config_when_comment_nextline(
        rows.start, rows.end, 1, sheet.grid, rows.comment_rows);
    ASSERT_EQ(values.size(), 11u);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(sheet.cell(rows.start + i, 1), kTextFields[i])
          << "sheet row " << rows.start + i + 1;
    }
    EXPECT_EQ(sheet.cell(73, 1), "Outbound proxy");
    EXPECT_EQ(sheet.cell(74, 1), "Outbound proxy port");
    EXPECT_EQ(sheet.cell(75, 1), kTextFields[8]);
    EXPECT_EQ(values[8], Value("203.0.113.10", "5070"));
    EXPECT_EQ(values[10], Value("Multi WAN"));
    EXPECT_FALSE(kSkipWords.contains(text::cleaned(values[0].text())));
  }
  {
    SCOPED_TRACE("WX 5600 with V3: the gate is column E of the first row");
    const Loaded sheet = load(example("wx5600-v3.csv"));
    EXPECT_EQ(sheet.layout("voip").start, 0);
    EXPECT_TRUE(kSkipWords.contains(text::cleaned(sheet.cell(0, kColumnE))));
  }
}

TEST(ExampleSheets, HomeNetworkingAndSecurityAssembleToTheirCommands) {
  const std::string kLan =
      "cfg lan edit --Name Default --EnableDHCP 1 --DHCPType DHCPServer "
      "--DHCP_AutoReserveLanIp 1 --DHCP_LeaseTime 86400";
  struct Case {
    std::string_view file;
    std::string_view prefix;
    std::string_view section;
    std::vector<std::string> commands;
  };
  const std::vector<Case> cases = {
      {"best-practice-v4.csv",
       "homenet",
       "home networking",
       {"",
        kLan + " --IPAddress 192.168.10.1 --IGMPSnoopingMode Standard --DHCP_MinAddress "
               "192.168.10.20 --DHCP_MaxAddress 192.168.10.250 --DNS_Type FromISP",
        "cfg lanadv edit --NATTEnable 0 --UPnPEnable 0",
        "cfg lan edit --Name Default --IPv6_LanEnable 0"}},
      {"best-practice-v4.csv",
       "sec",
       "security",
       {"", "cfg firewall edit --Level Medium --enableDos 1"}},
      {"best-practice-v3.csv",
       "homenet",
       "home networking",
       {"",
        kLan + " --IPAddress 192.168.1.1 --IGMPSnoopingMode Blocking --DHCP_MinAddress "
               "192.168.1.100 --DHCP_MaxAddress 192.168.1.199 --DNS_Type DNSProxy",
        "cfg lanadv edit --NATTEnable 1 --UPnPEnable 1"}},
      {"best-practice-v3.csv",
       "sec",
       "security",
       {"", "cfg firewall edit --Level High --enableDos 1"}},
      {"wx5600-v3.csv", "homenet", "home networking", {"", kLan + " --IPAddress 192.168.1.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::string(c.prefix));
    Loaded sheet = load(example(c.file));
    const SectionLayout& rows = sheet.layout(c.prefix);
    std::ostringstream console;
    const ValueList values =
        assign_customer_config(rows.start, rows.end, 1, sheet.grid, rows.comment_rows, console);
    EXPECT_EQ(values.size(), rows.functions.size());
    const std::string text = set_section(make_sections().at(std::string(c.section)), values,
                                         rows.functions, sheet.state, console);
    EXPECT_EQ(split_commands(text), c.commands);
    EXPECT_EQ(console.str(), "") << "a missing cell or a short value list";
    EXPECT_THAT(sheet.state.home_networking.warnings, IsEmpty());
  }
}

TEST(ExampleSheets, PrivilegeRowsHoldAStateWordForTheSamePages) {
  const std::set<std::string> kStateWords = {"true", "false", "admin", "user", "admin+user"};
  std::vector<std::string> first_pages;
  for (const Example& e : testing::example_sheets()) {
    SCOPED_TRACE(e.file());
    const Loaded sheet = load(e);
    const SectionLayout& rows = sheet.layout("accp");
    std::ostringstream console;
    const ValueList values =
        assign_customer_config(rows.start, rows.end, 1, sheet.grid, rows.comment_rows, console);
    ASSERT_EQ(values.size(), 50u);
    std::vector<std::string> pages;
    for (int i = 0; i < 50; ++i) {
      EXPECT_TRUE(kStateWords.contains(text::cleaned(values[i].text())))
          << "sheet row " << rows.start + i + 1 << ": " << values[i].text();
      pages.push_back(sheet.cell(rows.start + i, 1));
    }
    if (first_pages.empty()) {
      first_pages = pages;
    } else {
      EXPECT_EQ(pages, first_pages) << "every template lists the same 50 pages in the same order";
    }
  }
}

// Values and comments reach the router's command line; the run refuses commands that hold these.
TEST(ExampleSheets, ValuesAndCommentsHoldNoShellCharacters) {
  constexpr std::string_view kShell = ";|&`$<>\\'\"()";
  for (const Example& e : testing::example_sheets()) {
    SCOPED_TRACE(e.file());
    const Loaded sheet = load(e);
    for (int r = 0; r < static_cast<int>(sheet.grid.size()); ++r) {
      for (int column : {kColumnE, kColumnF}) {
        const std::string cell = sheet.cell(r, column);
        const bool unsafe = std::any_of(cell.begin(), cell.end(), [&](char ch) {
          return kShell.find(ch) != std::string_view::npos ||
                 static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f;
        });
        EXPECT_FALSE(unsafe) << "sheet row " << r + 1 << ": " << cell;
      }
    }
  }
}

// Examples must never point at somebody's real host: documentation ranges, private LAN ranges
// and example.net names only.
TEST(ExampleSheets, AddressesAreDocumentationOrPrivateOnes) {
  const std::regex address(R"((\d+)\.(\d+)\.(\d+)\.(\d+))");
  const std::regex host_name(R"([A-Za-z0-9-]*[A-Za-z][A-Za-z0-9-]*(\.[A-Za-z0-9-]+)+)");
  auto allowed_address = [](int a, int b, int c) {
    return (a == 192 && b == 0 && c == 2) || (a == 198 && b == 51 && c == 100) ||
           (a == 203 && b == 0 && c == 113) || a == 10 || (a == 172 && b >= 16 && b <= 31) ||
           (a == 192 && b == 168);
  };
  int addresses = 0;
  int names = 0;
  for (const Example& e : testing::example_sheets()) {
    SCOPED_TRACE(e.file());
    const Loaded sheet = load(e);
    for (int r = 0; r < static_cast<int>(sheet.grid.size()); ++r) {
      for (int column : {kColumnE, kColumnF}) {
        const std::string cell = sheet.cell(r, column);
        for (auto m = std::sregex_iterator(cell.begin(), cell.end(), address);
             m != std::sregex_iterator(); ++m, ++addresses) {
          EXPECT_TRUE(allowed_address(std::stoi((*m)[1]), std::stoi((*m)[2]), std::stoi((*m)[3])))
              << "sheet row " << r + 1 << ": " << m->str();
        }
        for (auto m = std::sregex_iterator(cell.begin(), cell.end(), host_name);
             m != std::sregex_iterator(); ++m, ++names) {
          EXPECT_TRUE(m->str().ends_with("example.net"))
              << "sheet row " << r + 1 << ": " << m->str();
        }
      }
    }
  }
  // The patterns must have found the sheets' addresses and names at all.
  EXPECT_GT(addresses, 10);
  EXPECT_GT(names, 5);
}

}  // namespace
}  // namespace cpe
