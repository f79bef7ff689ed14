#include "core/models.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/extraction.h"

namespace cpe {
namespace {

TEST(ModelNames, ShortAndFullNamesAreAccepted) {
  EXPECT_EQ(practice_named("V4"), Practice::v4);
  EXPECT_EQ(practice_named("v3"), Practice::v3);
  EXPECT_EQ(practice_named("Best Practice V3"), Practice::v3);
  EXPECT_EQ(practice_named("V5"), std::nullopt);
  EXPECT_EQ(practice_named(""), std::nullopt);
  EXPECT_EQ(practice_name(Practice::v4), "Best Practice V4");
  EXPECT_EQ(practice_name(Practice::v3), "Best Practice V3");
  EXPECT_EQ(device_named("AX7501"), device_profile("Zyxel AX 7501"));
  EXPECT_EQ(device_named("ex5601-t0"), device_profile("Zyxel EX 5601-T0"));
  EXPECT_EQ(device_named("Zyxel WX 5600"), device_profile("Zyxel WX 5600"));
  EXPECT_NE(device_named("Zyxel WX 5600"), nullptr);
  EXPECT_EQ(device_named("WX 5600"), nullptr);
  EXPECT_EQ(device_named("VMG8825"), nullptr);
}

TEST(DeviceProfiles, EachModelIsNamedOnceAndItsShortNameIsItsHostName) {
  std::set<std::string> names;
  std::set<std::string> short_names;
  for (const DeviceProfile& device : kDeviceProfiles) {
    EXPECT_TRUE(names.emplace(device.name).second) << device.name;
    EXPECT_TRUE(short_names.emplace(device.short_name).second) << device.short_name;
    // The run gives the router the short name as its host name.
    EXPECT_EQ(clean_hostname(device.name), device.short_name);
    EXPECT_EQ(device_profile(device.name), &device);
    EXPECT_EQ(device_named(device.short_name), &device);
    EXPECT_EQ(&model_row(kZyxelAX7501), device_profile(kZyxelAX7501));
    // Every row reads a layout for each template version.
    EXPECT_NE(device.v4_layout.sections.size(), 0u) << device.name;
    EXPECT_NE(device.v3_layout.sections.size(), 0u) << device.name;
  }
  EXPECT_EQ(kDevices.size(), kDeviceProfiles.size());
  EXPECT_EQ(device_profile("AX7501"), nullptr) << "the profile is found by the full name only";
  EXPECT_EQ(device_profile("Zyxel VMG 8825"), nullptr);
}

TEST(DeviceProfiles, HelpTextsListTheShortNamesInTheTablesOrder) {
  std::string listed;
  std::string with_commas;
  std::string choices;
  for (std::size_t i = 0; i < kDeviceProfiles.size(); ++i) {
    const std::string name(kDeviceProfiles[i].short_name);
    const bool last = i + 1 == kDeviceProfiles.size();
    listed += (i == 0 ? "" : last ? " or " : ", ") + name;
    with_commas += (i == 0 ? "" : ", ") + name;
    choices += (i == 0 ? "" : "|") + name;
  }
  EXPECT_EQ(device_short_names(), listed);
  EXPECT_EQ(device_short_names(", "), with_commas);
  EXPECT_EQ(device_short_names("|", "|"), choices);
  // The three models of the window's menu, as the help texts have always named them.
  EXPECT_TRUE(device_short_names().starts_with("AX7501, EX5601-T0")) << device_short_names();
}

TEST(DeviceProfiles, TheWX5600SkipsItsSectionsWithItsOwnLines) {
  const DeviceProfile* wx = device_profile(kZyxelWX5600);
  ASSERT_NE(wx, nullptr);
  EXPECT_FALSE(wx->broadband);
  EXPECT_FALSE(wx->ntp);
  EXPECT_EQ(wx->v3_layout.sections, kWx5600V3Layout);
  EXPECT_FALSE(wx->v3_layout.names_host);
  EXPECT_EQ(wx->v4_layout.sections, kGenericV4Layout);
  EXPECT_EQ(wx->factory.management_services, 5);
  EXPECT_TRUE(wx->factory.wan_interfaces.empty());
  EXPECT_EQ(wx->privilege_table, nullptr) << "it takes the default table, with its message";
  EXPECT_EQ(wx->wan_voip_skipped,
            "Zyxel WX5600 has nothing to apply to Broadband VOIP, continueing ... ");
  EXPECT_EQ(wx->security_skipped, "No security settings to be added to WX5600, continueing ...");
  EXPECT_EQ(wx->log_skipped,
            "WARNING: Logging features for WX 5600 is not working correctly in CLI, must be set "
            "in GUI");
  for (const std::string_view other : {kZyxelAX7501, kZyxelEX5601T0}) {
    const DeviceProfile* device = device_profile(other);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->broadband && device->ntp) << other;
    EXPECT_TRUE(device->wan_voip_skipped.empty() && device->security_skipped.empty() &&
                device->log_skipped.empty())
        << other;
    EXPECT_NE(device->privilege_table, nullptr) << other;
    EXPECT_EQ(device->v3_layout.sections, kGenericV3Layout) << other;
    EXPECT_EQ(device->factory.management_services, 7) << other;
  }
}

}  // namespace
}  // namespace cpe
