// The press of "Run Configurator": the required-field messages, in their order, and no run
// started while any is missing.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

#include "sheets/google_sheet.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using testing::WindowTest;

constexpr const char* kAddressMissing = "REQUIRED FIELD: Router Address must be added!";
constexpr const char* kPortMissing = "REQUIRED FIELD: Port must be set";
constexpr const char* kUserMissing = "REQUIRED FIELD: Roter username must be set";
constexpr const char* kSheetMissing = "REQUIRED FIELD: Please provide the URL for a google sheet";
QString kPortNotANumber(const QString& port) {
  return "CHECK FIELD: Router Port: the port must be a whole number from 1 to 65535: \"" + port +
         "\"";
}
constexpr const char* kPageMissing =
    "REQUIRED FIELD: Specify what page (lower left corner in the google sheet) you wish to work "
    "with.";

struct PressCase {
  const char* name;
  // Field texts that differ from the window's defaults; saddress_entry is filled unless named.
  std::map<std::string, QString> fields;
  QStringList messages;  // empty: the run starts
};

void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

class RequiredFields : public WindowTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(RequiredFields, PressShowsTheMessagesInOrderAndStartsNothingWhenOneIsMissing) {
  make_window();
  fill_sheet_address();
  for (const auto& [name, text] : GetParam().fields) entry(name.c_str())->setText(text);

  run_button()->click();

  const QStringList& messages = GetParam().messages;
  const bool starts = messages.empty();
  EXPECT_EQ(window->run_in_progress(), starts);
  // A run that starts has its heading in the message pane, and nothing else yet.
  EXPECT_EQ(starts ? QString::fromStdString(without_run_headings(message_pane())) : message_pane(),
            messages.isEmpty() ? QString() : messages.join('\n') + '\n');
  if (starts) {
    EXPECT_TRUE(message_pane().startsWith(QString::fromStdString(run_heading_start(1))));
  }
  if (starts) {
    ASSERT_TRUE(wait_for_run_end());
  }
  QTest::qWait(20);
  EXPECT_EQ(recorded.connects, starts ? 1 : 0);
  // A refused press says on the status bar what to do, never how an earlier run ended.
  if (!starts) {
    const bool missing = std::any_of(messages.begin(), messages.end(), [](const QString& m) {
      return m.startsWith("REQUIRED FIELD: ");
    });
    EXPECT_EQ(find<QProgressBar>("progress_bar")->text(),
              missing ? kFillInMarkedFields : kCheckMarkedFields);
  }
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
        // A sheet address whose "/d/" has nothing after it passes on as typed, so it is filled;
        // with its "/" it names a file, which does not exist.
        PressCase{"SheetAddressWithoutId",
                  {{"saddress_entry", "/d/"}},
                  {"CHECK FIELD: Sheet Address: no such sheet file: /d/"}},
        // Blanks fill a field; only the router's address and port cannot serve with them.
        PressCase{"BlanksCountAsFilled", {{"ruser_entry", " "}, {"spage_entry", " "}}, {}},
        PressCase{"AddressOfBlanks",
                  {{"raddress_entry", "  "}},
                  {"CHECK FIELD: Router Address holds only blanks"}},
        PressCase{"AddressWithABlankBefore",
                  {{"raddress_entry", " 127.0.0.1"}},
                  {"CHECK FIELD: Router Address has blanks before or after it"}},
        PressCase{"AddressWithATabAfter",
                  {{"raddress_entry", "127.0.0.1\t"}},
                  {"CHECK FIELD: Router Address has blanks before or after it"}},
        PressCase{
            "PortOfBlanks", {{"rport_entry", " "}}, {"CHECK FIELD: Router Port holds only blanks"}},
        PressCase{"PortWithABlankAfter",
                  {{"rport_entry", "22 "}},
                  {"CHECK FIELD: Router Port has blanks before or after it"}},
        PressCase{"BlanksAndAMissingPage",
                  {{"raddress_entry", " "}, {"rport_entry", " 22"}, {"spage_entry", ""}},
                  {kPageMissing, "CHECK FIELD: Router Address holds only blanks",
                   "CHECK FIELD: Router Port has blanks before or after it"}},
        PressCase{"PortNotANumber", {{"rport_entry", "22a"}}, {kPortNotANumber("22a")}},
        PressCase{"PortOutOfRange", {{"rport_entry", "65536"}}, {kPortNotANumber("65536")}},
        PressCase{"PortZero", {{"rport_entry", "0"}}, {kPortNotANumber("0")}},
        PressCase{"HighestPort", {{"rport_entry", "65535"}}, {}},
        PressCase{"RelativeCsvFileMissing",
                  {{"saddress_entry", "customer-17.csv"}},
                  {"CHECK FIELD: Sheet Address: no such sheet file: customer-17.csv (looked for "
                   "in " +
                   QString::fromStdString(std::filesystem::current_path().string()) + ")"}},
        PressCase{"WebAddressWithoutDocumentId",
                  {{"saddress_entry", "https://docs.google.com/spreadsheets/u/0/"}},
                  {"CHECK FIELD: Sheet Address: not a Google Sheets address (it holds no "
                   "/d/DOCUMENT-ID): https://docs.google.com/spreadsheets/u/0/"}},
        PressCase{"BareDocumentId", {{"saddress_entry", "1AbC-d_E"}}, {}},
        // The required fields first, then the checks of the filled ones.
        PressCase{"MissingAndBadTogether",
                  {{"raddress_entry", ""},
                   {"rport_entry", "x"},
                   {"saddress_entry", "/no/such/folder/sheet.csv"},
                   {"spage_entry", ""}},
                  {kAddressMissing, kPageMissing, kPortNotANumber("x"),
                   "CHECK FIELD: Sheet Address: no such sheet file: /no/such/folder/sheet.csv"}},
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
  entry("rport_entry")->setText("2222");
  entry("ruser_entry")->setText("supervisor");
  entry("rpw_entry")->setText("pa ss");
  fill_sheet_address("https://docs.google.com/spreadsheets/d/1AbC?usp=sharing");
  entry("spage_entry")->setText("Page 2");
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(recorded.events.at(0), "connect 127.0.0.1:2222 supervisor");
  EXPECT_EQ(recorded.password, "pa ss");
  // The sheet reader and the run get the document id, as on the command line.
  EXPECT_EQ(recorded.sheet_address_text, "1AbC?usp=sharing");
  EXPECT_NE(
      std::find(recorded.events.begin(), recorded.events.end(), "read 1AbC?usp=sharing Page 2"),
      recorded.events.end());
}

TEST_F(WindowTest, AReadableCsvFileStartsTheRun) {
  make_window();
  const std::string sheet = folder + "/customer 17.csv";
  std::ofstream(sheet) << "a,b,c,d,e\n";
  fill_sheet_address(QString::fromStdString(sheet));
  run_button()->click();
  ASSERT_TRUE(window->run_in_progress()) << message_pane().toStdString();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(recorded.sheet_address_text, sheet);
}

// A Google sheet needs credentials.json or token.json in the settings folder to be signed in
// to: without either, the press says so on the Sheet Address and connects nothing. A local sheet
// file needs neither.
TEST_F(WindowTest, AGoogleSheetWithoutSignInFilesIsRefusedBeforeConnecting) {
  struct Case {
    const char* name;
    std::string sheet;               // the Sheet Address as typed; empty: a local .csv
    std::vector<const char*> files;  // in the settings folder
    bool refused;
  };
  const std::string google = "https://docs.google.com/spreadsheets/d/doc-id/edit";
  const std::vector<Case> cases = {
      {"google, neither file", google, {}, true},
      {"google, credentials.json", google, {"credentials.json"}, false},
      {"google, token.json", google, {"token.json"}, false},
      {"local csv, neither file", "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path settings_folder =
        folder + "/settings-" + std::to_string(&c - &cases[0]);
    std::filesystem::create_directories(settings_folder);
    for (const char* file : c.files) std::ofstream(settings_folder / file) << "{}";
    WindowServices s = services();
    s.settings.folder = settings_folder;
    s.sheet_sign_in_problem = sheet_sign_in_problem;
    window = std::make_unique<OperatorWindow>(s, dialogs());
    const int connects_before = recorded.connects;
    std::string sheet = c.sheet;
    if (sheet.empty()) {
      sheet = folder + "/customer.csv";
      std::ofstream(sheet) << "a,b,c,d,e\n";
    }
    fill_sheet_address(QString::fromStdString(sheet));
    run_button()->click();
    const bool marked = entry("saddress_entry")->property(kMarkedProperty).toBool();
    if (c.refused) {
      EXPECT_FALSE(window->run_in_progress());
      EXPECT_TRUE(marked);
      EXPECT_EQ(window->focusWidget(), entry("saddress_entry"));
      EXPECT_TRUE(message_pane().endsWith(QString::fromStdString(
          "\nCHECK FIELD: Sheet Address: a Google sheet needs " +
          (settings_folder / "credentials.json").string() + " (the OAuth client description) or " +
          (settings_folder / "token.json").string() +
          " (stored credentials), and there is neither\n")))
          << message_pane().toStdString();
      EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), kCheckMarkedFields);
      EXPECT_TRUE(run_button()->isEnabled());
    } else {
      EXPECT_TRUE(window->run_in_progress()) << message_pane().toStdString();
      EXPECT_FALSE(marked);
      ASSERT_TRUE(wait_for_run_end());
    }
    EXPECT_EQ(recorded.connects - connects_before, c.refused ? 0 : 1);
  }
}

TEST_F(WindowTest, FieldsWithAProblemAreMarkedAndTheTopmostHasTheFocus) {
  make_window();
  const auto marked = [this](const char* name) {
    return entry(name)->property(kMarkedProperty).toBool();
  };
  entry("rport_entry")->setText("abc");
  entry("ruser_entry")->setText("");
  fill_sheet_address("/no/such/sheet.csv");
  run_button()->click();
  EXPECT_FALSE(window->run_in_progress());
  for (const char* name : {"ruser_entry", "rport_entry", "saddress_entry"}) {
    EXPECT_TRUE(marked(name)) << name;
  }
  for (const char* name : {"raddress_entry", "rpw_entry", "spage_entry"}) {
    EXPECT_FALSE(marked(name)) << name;
  }
  // The topmost of them has the focus.
  EXPECT_EQ(window->focusWidget(), entry("ruser_entry"));
  EXPECT_NE(entry("rport_entry")->palette().color(QPalette::Base),
            entry("raddress_entry")->palette().color(QPalette::Base));

  // Typing in a marked field takes its mark away; the next press marks what is still wrong.
  QTest::keyClicks(entry("ruser_entry"), "root");
  EXPECT_FALSE(marked("ruser_entry"));
  EXPECT_TRUE(marked("rport_entry"));
  entry("rport_entry")->setText("22");
  run_button()->click();
  EXPECT_FALSE(marked("rport_entry"));
  EXPECT_TRUE(marked("saddress_entry"));
  EXPECT_EQ(window->focusWidget(), entry("saddress_entry"));
  EXPECT_EQ(entry("rport_entry")->palette().color(QPalette::Base),
            entry("raddress_entry")->palette().color(QPalette::Base));

  fill_sheet_address();
  run_button()->click();
  EXPECT_TRUE(window->run_in_progress());
  EXPECT_FALSE(marked("saddress_entry"));
  ASSERT_TRUE(wait_for_run_end());
}

}  // namespace
}  // namespace cpe
