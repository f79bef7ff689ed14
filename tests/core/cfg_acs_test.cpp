#include "core/cfg_sections/cfg_acs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/layouts.h"
#include "core/models.h"
#include "core/run_state.h"
#include "core/section_text.h"
#include "support/grid_builder.h"
#include "support/run_target_of.h"
#include "support/section_assembly.h"

namespace cpe::cfg_acs {
namespace {

using ::testing::ElementsAre;
using testing::row_e;
using testing::row_ef;

constexpr const char* kParking = "http://acs.parking.test";
constexpr const char* kBound = " --BoundInterfaceMode Multi_WAN --BoundInterfaceList ";

TEST(AcsSwitches, TrueAndFalseLowerCased) {
  const std::vector<std::pair<std::string (*)(std::string_view), std::string>> switches = {
      {set_CWMP_active, " --EnableCWMP"},
      {set_inform, " --PeriodicInformEnable"},
      {validate_ACS_certificate, " --CheckCert"},
  };
  for (const auto& [translator, option] : switches) {
    EXPECT_EQ(translator("True"), option + " 1");
    EXPECT_EQ(translator("FALSE"), option + " 0");
    EXPECT_EQ(translator("true "), "");
    EXPECT_EQ(translator("1"), "");
    EXPECT_EQ(translator(""), "");
  }
}

TEST(AcsInformInterval, InvalidsLowerCasedWithBlanksKept) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"86400", " --PeriodicInformInterval 86400"},
      {"Zyxel default", " --PeriodicInformInterval Zyxel default"},
      {"1 day", " --PeriodicInformInterval 1 day"},
      {"N/A", ""},
      {"0", ""},
      {"-1", ""},
      {"ZyxelDefault", ""},
      {"NULL", ""},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(set_inform_interval(text), expected) << '"' << text << '"';
  }
}

TEST(IsValidUrl, SchemeAndNetworkLocationRequired) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"http://acs.example.com", true},
      {"https://acs.example.com:7547/acs?x=1#top", true},
      {"HTTP://ACS.EXAMPLE.COM", true},
      {"ftp://acs", true},
      {"http://10.0.0.1:7547", true},
      {"http://[2001:db8::1]:7547/", true},
      {"http://user@acs.example.com", true},
      {"http://", false},
      {"http:///path", false},
      {"http:acs.example.com", false},
      {"mailto:acs@example.com", false},
      {"acs.example.com", false},
      {"//acs.example.com", false},
      {"/acs", false},
      {"http://[2001:db8::1", false},
      {"http://acs example.com", false},
      {" http://acs.example.com", false},
      {"http://acs.example.com ", false},
      {"vorlasse parking space", false},
      {"", false},
  };
  for (const auto& [text, valid] : cases)
    EXPECT_EQ(is_valid_url(text), valid) << '"' << text << '"';
}

TEST(AcsUrl, CommentFirstThenCustomerValue) {
  const State state{kParking};
  const std::string parking = std::string(" --URL ") + kParking;
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"http://acs.example.com", "Vorlasse Parking Space", parking},
      {"", "VORLASSE PARKING SPACE", parking},
      {"http://acs.example.com", "vorlasse  parking space", ""},
      {"http://acs.example.com", "vorlasseparkingspace", ""},
      {"http://acs.example.com", "acs-server", ""},
      {"acs.example.com", "https://acs.Example.com/cwmp", " --URL https://acs.Example.com/cwmp"},
      {"Vorlasse parking space", "", parking},
      {"vorlasse parking space ", "", ""},
      {"https://acs.example.com:7547", "", " --URL https://acs.example.com:7547"},
      {"acs.example.com", "", ""},
      {"http://[::1", "", ""},
      {"", "", ""},
  };
  for (const auto& [customer_value, comment, expected] : cases) {
    EXPECT_EQ(set_URL(customer_value, comment, state), expected)
        << '"' << customer_value << "\", \"" << comment << '"';
  }
}

TEST(AcsUrl, ParkingSpaceUrlIsTakenFromTheStateAsItStands) {
  EXPECT_EQ(set_URL("vorlasse parking space", "", State{"http://acs.other.test/"}),
            " --URL http://acs.other.test/");
}

TEST(AcsBoundInterface, InvalidsComparedExactlyAsTyped) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"n/a", "ETHWAN", ""},
      {"false", "ETHWAN", ""},
      {"0", "ETHWAN", ""},
      {"", "ETHWAN", ""},
      {"zyxeldefault", "", ""},
      {"true", "", std::string(kBound) + "true"},
      {"true", "ETHWAN,VOIP", std::string(kBound) + "ETHWAN,VOIP"},
      {"N/A", "", std::string(kBound) + "N/A"},
      {"N/A", "ETHWAN", std::string(kBound) + "ETHWAN"},
      {"False", "", std::string(kBound) + "False"},
      {" 0", "", std::string(kBound) + " 0"},
      {"Zyxel default", "", std::string(kBound) + "Zyxel default"},
  };
  for (const auto& [customer_value, comment, expected] : cases) {
    EXPECT_EQ(islocked_interface(customer_value, comment), expected)
        << '"' << customer_value << "\", \"" << comment << '"';
  }
}

std::vector<std::string> acs_commands(std::string_view practice, std::string_view device,
                                      const Grid& grid) {
  RunState state;
  state.acs.parking_space_acs_url = kParking;
  choose_layout(target_of(practice, device), state);
  std::ostringstream console;
  const ValueList values = testing::extract_section(state, grid, "acs", console);
  return split_commands(
      testing::assemble(state, make_sections().at("acs"), values, "acs", console));
}

TEST(AcsSection, V4WorkedExampleIsOneCommand) {
  Grid grid(120);
  // Sheet rows 108-113; the URL and bound-interface rows carry comments.
  testing::fill_rows(
      grid, 107,
      {row_e("True"), row_e("False"), row_e("86400"), row_ef("Vorlasse Parking Space", ""),
       row_e("False"), row_ef("true", "ETHWAN")});
  EXPECT_THAT(acs_commands(kBestPracticeV4, kZyxelAX7501, grid),
              ElementsAre("", std::string("cfg tr69 edit --EnableCWMP 1 --PeriodicInformEnable 0 "
                                          "--PeriodicInformInterval 86400 --URL ") +
                                  kParking + " --CheckCert 0" + kBound + "ETHWAN"));
}

TEST(AcsSection, NothingRecognisedStillSendsTheBareCommand) {
  const Grid grid(120);
  EXPECT_THAT(acs_commands(kBestPracticeV4, kZyxelAX7501, grid), ElementsAre("", "cfg tr69 edit"));
}

TEST(AcsSection, Wx5600NeverSendsTheBoundInterface) {
  Grid grid(120);
  // Sheet rows 97-102.
  testing::fill_rows(
      grid, 96,
      {row_e("true"), row_e("true"), row_e("3600"), row_ef("http://acs.example.com", ""),
       row_e("true"), row_ef("true", "ETHWAN")});
  EXPECT_THAT(acs_commands(kBestPracticeV3, kZyxelWX5600, grid),
              ElementsAre("",
                          "cfg tr69 edit --EnableCWMP 1 --PeriodicInformEnable 1 "
                          "--PeriodicInformInterval 3600 --URL http://acs.example.com "
                          "--CheckCert 1"));
}

}  // namespace
}  // namespace cpe::cfg_acs
