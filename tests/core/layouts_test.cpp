#include "core/layouts.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/extraction.h"
#include "core/models.h"
#include "core/run_state.h"
#include "support/grid_builder.h"
#include "support/run_target_of.h"

namespace cpe {
namespace {

TEST(ChooseLayout, V4WithTheWx5600TakesTheGenericV4Layout) {
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelWX5600), state);
  EXPECT_EQ(state.broadband.hostname, "WX5600");
  EXPECT_EQ(state.traversal_dict.size(), generic_v4_layout().size());
  EXPECT_EQ(state.traversal_dict.at("homenet").functions.size(), 6u);
  EXPECT_EQ(state.traversal_dict.at("accp").start, 136);
}

TEST(ChooseLayout, V3WithTheWx5600TakesItsOwnLayoutAndKeepsTheHostName) {
  RunState state;
  choose_layout(target_of(kBestPracticeV3, kZyxelWX5600), state);
  EXPECT_EQ(state.broadband.hostname, "");
  EXPECT_FALSE(state.traversal_dict.contains("wan"));
  EXPECT_EQ(state.traversal_dict.at("homenet").end, 44);
  EXPECT_EQ(state.traversal_dict.at("homenet").functions.size(), 1u);
  EXPECT_EQ(state.traversal_dict.at("voip").start, 0);
  EXPECT_EQ(state.traversal_dict.at("accp").start, 136);

  state.broadband.hostname = "AX7501";
  choose_layout(target_of(kBestPracticeV3, kZyxelWX5600), state);
  EXPECT_EQ(state.broadband.hostname, "AX7501");
}

TEST(ChooseLayout, GenericLayoutsSetTheHostNameOfTheDevice) {
  RunState state;
  choose_layout(target_of(kBestPracticeV3, kZyxelEX5601T0), state);
  EXPECT_EQ(state.broadband.hostname, "EX5601-T0");
  choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
  EXPECT_EQ(state.broadband.hostname, "AX7501");
}

TEST(ChooseLayout, AV3RunAfterAV4RunReadsOnlyV3Values) {
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
  choose_layout(target_of(kBestPracticeV3, kZyxelAX7501), state);
  for (const auto& [prefix, expected] : generic_v3_layout()) {
    const SectionLayout& got = state.traversal_dict.at(prefix);
    EXPECT_EQ(got.start, expected.start) << prefix;
    EXPECT_EQ(got.end, expected.end) << prefix;
    EXPECT_EQ(got.comment_rows, expected.comment_rows) << prefix;
    EXPECT_EQ(got.functions.data(), expected.functions.data()) << prefix;
  }
}

TEST(ChooseLayout, EachModelReadsTheLayoutOfItsRow) {
  for (const DeviceProfile& device : kDeviceProfiles) {
    for (const Practice practice : {Practice::v4, Practice::v3}) {
      SCOPED_TRACE(std::string(device.name) + " " + std::string(practice_name(practice)));
      RunState state;
      choose_layout({.practice = practice, .device = &device}, state);
      const LayoutMap& rows = device.layout(practice).rows();
      EXPECT_EQ(state.traversal_dict.size(), rows.size());
      for (const auto& [prefix, expected] : rows) {
        EXPECT_EQ(state.traversal_dict.at(prefix).functions.data(), expected.functions.data())
            << prefix;
      }
      EXPECT_EQ(state.broadband.hostname,
                device.layout(practice).names_host ? std::string(device.short_name) : "");
    }
  }
}

TEST(Layouts, RangesAreOrderedAndCommentRowsLieInside) {
  for (const LayoutMap* layout :
       {&generic_v4_layout(), &generic_v3_layout(), &wx5600_v3_layout()}) {
    for (const auto& [prefix, section] : *layout) {
      EXPECT_LE(section.start, section.end) << prefix;
      for (int row : section.comment_rows) {
        EXPECT_GE(row, section.start) << prefix;
        EXPECT_LT(row, section.end) << prefix;
      }
    }
    EXPECT_EQ(layout->at("accp").end - layout->at("accp").start, 50);
  }
  for (const LayoutMap* layout : {&generic_v4_layout(), &generic_v3_layout()}) {
    EXPECT_EQ(layout->size(), 17u);
  }
}

TEST(Layouts, BuiltTranslatorListsMatchTheirRowCounts) {
  for (const LayoutMap* layout :
       {&generic_v4_layout(), &generic_v3_layout(), &wx5600_v3_layout()}) {
    const SectionLayout& homenet = layout->at("homenet");
    EXPECT_EQ(homenet.functions.size(), static_cast<std::size_t>(homenet.end - homenet.start));
  }
  for (const LayoutMap* layout : {&generic_v4_layout(), &generic_v3_layout()}) {
    const SectionLayout& sec = layout->at("sec");
    EXPECT_EQ(sec.functions.size(), static_cast<std::size_t>(sec.end - sec.start));
  }
}

TEST(Layouts, V3AcsUrlRowArrivesAsAValuePair) {
  Grid grid(120);
  grid[99] = testing::row_ef("http://acs.example", "comment");
  for (const LayoutMap* layout : {&generic_v3_layout(), &wx5600_v3_layout()}) {
    const SectionLayout& acs = layout->at("acs");
    std::ostringstream console;
    const ValueList values =
        assign_customer_config(acs.start, acs.end, 1, grid, acs.comment_rows, console);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_TRUE(values[99 - acs.start].is_pair());
    EXPECT_EQ(values[99 - acs.start].customer_value(), "http://acs.example");
  }
}

TEST(MakeSections, FourteenDefaultPrefixes) {
  const Sections sections = make_sections();
  EXPECT_EQ(sections.size(), 14u);
  EXPECT_EQ(sections.at("home networking"),
            "cfg lan edit --Name Default --EnableDHCP 1 --DHCPType DHCPServer "
            "--DHCP_AutoReserveLanIp 1 --DHCP_LeaseTime 86400");
  EXPECT_EQ(sections.at("wifi"), "cfg wlan edit --Band 2.4GHz --MainSSID 1");
  EXPECT_EQ(sections.at("wifi5"), "cfg wlan edit --Band 5GHz --MainSSID 1");
  EXPECT_EQ(sections.at("security"), "cfg firewall edit");
  EXPECT_EQ(sections.at("acs"), "cfg tr69 edit");
  EXPECT_EQ(sections.at("log"), "cfg logset edit");
  for (const char* key : {"wan", "mgmt", "iptv", "bridge", "wanvoip", "voip", "acl", "ntp"}) {
    EXPECT_EQ(sections.at(key), "") << key;
  }
}

}  // namespace
}  // namespace cpe
