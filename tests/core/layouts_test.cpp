#include "core/layouts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/extraction.h"
#include "core/models.h"
#include "core/run_state.h"
#include "support/grid_builder.h"
#include "support/run_target_of.h"

namespace cpe {
namespace {

// Every layout some model reads, named for a failure message.
struct NamedLayout {
  std::string name;
  const ModelLayout* layout;
};
std::vector<NamedLayout> every_models_layout() {
  std::vector<NamedLayout> layouts;
  for (const DeviceProfile& device : kDeviceProfiles) {
    for (const Practice practice : {Practice::v4, Practice::v3}) {
      layouts.push_back({std::string(device.name) + " " + std::string(practice_name(practice)),
                         &device.layout(practice)});
    }
  }
  return layouts;
}

const LayoutMap& wx5600_v3() {
  static const LayoutMap kMap = layout_map(model_row(kZyxelWX5600).v3_layout.sections);
  return kMap;
}

TEST(ChooseLayout, V4WithTheWx5600TakesTheGenericV4Layout) {
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelWX5600), state);
  EXPECT_EQ(state.broadband.hostname, "WX5600");
  EXPECT_EQ(state.traversal_dict.size(), kGenericV4Layout.size());
  EXPECT_EQ(state.traversal_dict.at("homenet").functions.size(), 6u);
  EXPECT_EQ(state.traversal_dict.at("accp").start, 136);
}

TEST(ChooseLayout, V3WithTheWx5600TakesItsOwnLayoutAndKeepsTheHostName) {
  RunState state;
  choose_layout(target_of(kBestPracticeV3, kZyxelWX5600), state);
  EXPECT_EQ(state.broadband.hostname, "");
  EXPECT_FALSE(state.traversal_dict.contains("wan"));
  EXPECT_EQ(state.traversal_dict.at("homenet").end, 44);
  EXPECT_EQ(state.traversal_dict.at("homenet").functions.data(),
            cfg_home_networking::home_networking_functions5600().data());
  EXPECT_EQ(state.traversal_dict.at("homenet").functions.size(), 1u);
  EXPECT_EQ(state.traversal_dict.at("voip").start, 0);
  EXPECT_EQ(state.traversal_dict.at("acs").comment_rows, (std::vector<int>{99, 101}));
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
  for (const SectionRows& expected : kGenericV3Layout) {
    const SectionLayout& got = state.traversal_dict.at(std::string(expected.prefix));
    EXPECT_EQ(got.start, expected.start) << expected.prefix;
    EXPECT_EQ(got.end, expected.end) << expected.prefix;
    EXPECT_EQ(got.comment_rows,
              std::vector<int>(expected.comment_rows.begin(), expected.comment_rows.end()))
        << expected.prefix;
    EXPECT_EQ(got.functions.data(), expected.functions.translators().data()) << expected.prefix;
  }
}

TEST(ChooseLayout, EachModelReadsTheLayoutOfItsRow) {
  for (const DeviceProfile& device : kDeviceProfiles) {
    for (const Practice practice : {Practice::v4, Practice::v3}) {
      SCOPED_TRACE(std::string(device.name) + " " + std::string(practice_name(practice)));
      RunState state;
      choose_layout({.practice = practice, .device = &device}, state);
      const SectionLayouts& rows = device.layout(practice).sections;
      EXPECT_EQ(state.traversal_dict.size(), rows.size());
      for (const SectionRows& expected : rows) {
        const SectionLayout& got = state.traversal_dict.at(std::string(expected.prefix));
        EXPECT_EQ(got.start, expected.start) << expected.prefix;
        EXPECT_EQ(got.functions.data(), expected.functions.translators().data()) << expected.prefix;
      }
      EXPECT_EQ(state.broadband.hostname,
                device.layout(practice).names_host ? std::string(device.short_name) : "");
    }
  }
}

TEST(Layouts, RangesAreOrderedAndCommentRowsLieInside) {
  for (const auto& [name, model_layout] : every_models_layout()) {
    SCOPED_TRACE(name);
    const LayoutMap layout = layout_map(model_layout->sections);
    EXPECT_EQ(layout.size(), model_layout->sections.size()) << "a prefix named twice";
    for (const auto& [prefix, section] : layout) {
      EXPECT_LE(section.start, section.end) << prefix;
      for (int row : section.comment_rows) {
        EXPECT_GE(row, section.start) << prefix;
        EXPECT_LT(row, section.end) << prefix;
      }
    }
    ASSERT_TRUE(layout.contains("accp")) << "the dump export reads the access privileges";
    EXPECT_EQ(layout.at("accp").end - layout.at("accp").start, 50);
  }
  EXPECT_EQ(kGenericV4Layout.size(), 17u);
  EXPECT_EQ(kGenericV3Layout.size(), 17u);
}

TEST(Layouts, APickNeverAsksForMoreTranslatorsThanItsListHolds) {
  for (const auto& [name, model_layout] : every_models_layout()) {
    for (const SectionRows& section : model_layout->sections) {
      const TranslatorPick& pick = section.functions;
      if (pick.list == nullptr) continue;
      if (pick.count != TranslatorPick{}.count) {
        EXPECT_LE(pick.count, pick.list().size()) << name << ": " << section.prefix;
      }
      EXPECT_FALSE(pick.translators().empty()) << name << ": " << section.prefix;
    }
  }
}

TEST(Layouts, HomeNetworkingAndSecurityListsMatchTheirRowCounts) {
  for (const auto& [name, model_layout] : every_models_layout()) {
    const LayoutMap layout = layout_map(model_layout->sections);
    for (const char* prefix : {"homenet", "sec"}) {
      if (!layout.contains(prefix)) continue;
      const SectionLayout& section = layout.at(prefix);
      EXPECT_EQ(section.functions.size(), static_cast<std::size_t>(section.end - section.start))
          << name << ": " << prefix;
    }
  }
}

TEST(Layouts, V3AcsUrlRowArrivesAsAValuePair) {
  Grid grid(120);
  grid[99] = testing::row_ef("http://acs.example", "comment");
  for (const LayoutMap& layout : {layout_map(kGenericV3Layout), wx5600_v3()}) {
    const SectionLayout& acs = layout.at("acs");
    std::ostringstream console;
    const ValueList values =
        assign_customer_config(acs.start, acs.end, 1, grid, acs.comment_rows, console);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_TRUE(values[99 - acs.start].is_pair());
    EXPECT_EQ(values[99 - acs.start].customer_value(), "http://acs.example");
  }
}

TEST(SectionLayouts, AChangedLayoutReplacesOneSectionInPlaceAndKeepsTheRest) {
  constexpr SectionLayouts kTwoRows = kGenericV3Layout.with(
      {"homenet", 43, 45, {}, {&cfg_home_networking::home_networking_functions3, 2}});
  static_assert(kTwoRows.size() == kGenericV3Layout.size());
  static_assert(kTwoRows.find("homenet")->end == 45);
  static_assert(*kTwoRows.find("wifi") == *kGenericV3Layout.find("wifi"));
  static_assert(kTwoRows.begin()[5].prefix == "homenet", "the section keeps its place");
  static_assert(kTwoRows != kGenericV3Layout);

  const LayoutMap map = layout_map(kTwoRows);
  const TranslatorList all = cfg_home_networking::home_networking_functions3();
  ASSERT_EQ(map.at("homenet").functions.size(), 2u);
  EXPECT_EQ(map.at("homenet").functions.data(), all.data());
  EXPECT_EQ(map.at("homenet").functions[1], all[1]);

  constexpr SectionLayouts kFewer = kTwoRows.without("ntp").with({"extra", 200, 201});
  static_assert(kFewer.size() == kGenericV3Layout.size());
  static_assert(kFewer.find("ntp") == nullptr);
  static_assert(kFewer.begin()[kFewer.size() - 1].prefix == "extra", "a new section comes last");
  EXPECT_TRUE(layout_map(kFewer).at("extra").functions.empty());
}

TEST(TranslatorPick, TakesTheFirstTranslatorsOfItsListAndNoMoreThanItHolds) {
  const TranslatorList all = cfg_home_networking::home_networking_functions4();
  const struct {
    std::size_t count;
    std::size_t taken;
  } cases[] = {{0, 0}, {1, 1}, {6, 6}, {7, 6}, {TranslatorPick{}.count, 6}};
  for (const auto& c : cases) {
    const TranslatorPick pick{&cfg_home_networking::home_networking_functions4, c.count};
    const TranslatorList taken = pick.translators();
    EXPECT_EQ(taken.size(), c.taken) << c.count;
    EXPECT_EQ(taken.data(), all.data()) << c.count;
  }
  EXPECT_TRUE(TranslatorPick{}.translators().empty());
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
