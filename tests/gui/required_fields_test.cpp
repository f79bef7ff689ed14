// The press of "Run Configurator": the required-field messages, in their order, and no run
// started while any is missing.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <map>
#include <string>

#include "window_fixture.h"

namespace cpe {
namespace {

using testing::WindowTest;

constexpr const char* kAddressMissing = "REQUIRED FIELD: Router Address must be added!";
constexpr const char* kPortMissing = "REQUIRED FIELD: Port must be set";
constexpr const char* kUserMissing = "REQUIRED FIELD: Roter username must be set";
constexpr const char* kSheetMissing = "REQUIRED FIELD: Please provide the URL for a google sheet";
constexpr const char* kPageMissing =
    "REQUIRED FIELD: Specify what page (lower left corner in the google sheet) you wish to work "
    "with.";

struct PressCase {
  const char* name;
  // Field texts that differ from the window's defaults; saddress_entry is filled unless named.
  std::map<std::string, QString> fields;
  QStringList messages;  // empty: the run starts
};

class RequiredFields : public WindowTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(RequiredFields, PressShowsTheMessagesInOrderAndStartsNothingWhenOneIsMissing) {
  make_window();
  fill_sheet_address();
  for (const auto& [name, text] : GetParam().fields) entry(name.c_str())->setText(text);

  run_button()->click();

  const QStringList& messages = GetParam().messages;
  const bool starts = messages.empty();
  EXPECT_EQ(window->run_in_progress(), starts);
  EXPECT_EQ(message_pane(), messages.isEmpty() ? QString() : messages.join('\n') + '\n');
  if (starts) {
    ASSERT_TRUE(wait_for_run_end());
  }
  QTest::qWait(20);
  EXPECT_EQ(recorded.connects, starts ? 1 : 0);
  // Every field keeps what the operator typed.
  for (const auto& [name, text] : GetParam().fields) EXPECT_EQ(entry(name.c_str())->text(), text);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, RequiredFields,
    ::testing::Values(
        PressCase{"SheetAddressEmpty", {{"saddress_entry", ""}}, {kSheetMissing}},
        PressCase{"AddressPortUserCleared",
                  {{"raddress_entry", ""}, {"rport_entry", ""}, {"ruser_entry", ""}},
                  {kAddressMissing, kPortMissing, kUserMissing}},
        PressCase{"SheetPageCleared", {{"spage_entry", ""}}, {kPageMissing}},
        PressCase{"EveryRequiredFieldEmpty",
                  {{"raddress_entry", ""},
                   {"rport_entry", ""},
                   {"ruser_entry", ""},
                   {"saddress_entry", ""},
                   {"spage_entry", ""}},
                  {kAddressMissing, kPortMissing, kUserMissing, kSheetMissing, kPageMissing}},
        PressCase{"UserAndPageCleared",
                  {{"ruser_entry", ""}, {"spage_entry", ""}},
                  {kUserMissing, kPageMissing}},
        // A sheet address whose "/d/" has nothing after it passes on as typed, so it is filled.
        PressCase{"SheetAddressWithoutId", {{"saddress_entry", "/d/"}}, {}},
        PressCase{"BlanksCountAsFilled",
                  {{"raddress_entry", " "}, {"rport_entry", " "}, {"spage_entry", " "}},
                  {}},
        PressCase{"DefaultsAndASheetAddress", {}, {}}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, EmptyPasswordStartsTheRunWithEmptyText) {
  make_window();
  fill_sheet_address();
  ASSERT_EQ(entry("rpw_entry")->text(), "");
  run_button()->click();
  ASSERT_TRUE(window->run_in_progress());
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(recorded.connects, 1);
  EXPECT_EQ(recorded.password, "");
}

TEST_F(WindowTest, ValuesGoToTheRunAsTypedWithTheDocumentIdOfTheSheetAddress) {
  make_window();
  entry("raddress_entry")->setText("127.0.0.1");
  entry("rport_entry")->setText(" 2222");
  entry("ruser_entry")->setText("supervisor");
  entry("rpw_entry")->setText("pa ss");
  fill_sheet_address("https://docs.google.com/spreadsheets/d/1AbC?usp=sharing");
  entry("spage_entry")->setText("Page 2");
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(recorded.events.at(0), "connect 127.0.0.1: 2222 supervisor");
  EXPECT_EQ(recorded.password, "pa ss");
  // The sheet reader gets the address as typed; the run reads the document id.
  EXPECT_EQ(recorded.sheet_address_text, "https://docs.google.com/spreadsheets/d/1AbC?usp=sharing");
  EXPECT_NE(
      std::find(recorded.events.begin(), recorded.events.end(), "read 1AbC?usp=sharing Page 2"),
      recorded.events.end());
}

}  // namespace
}  // namespace cpe
