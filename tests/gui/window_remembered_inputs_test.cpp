// The inputs the window keeps from one start to the next: two window instances in turn on one
// INI file of the test's own, never the user's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <fstream>

#include "gui/remembered_inputs.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::WindowTest;

constexpr const char* kPassword = "kept-NOWHERE-pw";

class WindowRememberedInputs : public WindowTest {
 protected:
  // A window whose inputs are kept in `file`; the earlier one, if any, is gone first.
  OperatorWindow& start_window(const std::string& file) {
    window.reset();
    WindowServices s = services();
    s.remembered_inputs_file = file;
    window = std::make_unique<OperatorWindow>(s, dialogs());
    return *window;
  }
  QComboBox* menu(const char* name) { return find<QComboBox>(name); }

  void type_inputs() {
    menu("defpractice")->setCurrentText("Best Practice V3");
    menu("defbox")->setCurrentText("Zyxel WX 5600");
    entry("raddress_entry")->setText("10.0.0.138");
    entry("ruser_entry")->setText("supervisor");
    entry("rpw_entry")->setText(kPassword);
    entry("rport_entry")->setText("2222");
    entry("saddress_entry")->setText("https://docs.google.com/spreadsheets/d/kept-doc/edit");
    entry("spage_entry")->setText("customer 17");
    find<QCheckBox>("check_userfix")->setChecked(true);
  }

  void expect_typed_inputs() {
    EXPECT_EQ(menu("defpractice")->currentText(), "Best Practice V3");
    EXPECT_EQ(menu("defbox")->currentText(), "Zyxel WX 5600");
    EXPECT_EQ(entry("raddress_entry")->text(), "10.0.0.138");
    EXPECT_EQ(entry("ruser_entry")->text(), "supervisor");
    EXPECT_EQ(entry("rport_entry")->text(), "2222");
    EXPECT_EQ(entry("saddress_entry")->text(),
              "https://docs.google.com/spreadsheets/d/kept-doc/edit");
    EXPECT_EQ(entry("spage_entry")->text(), "customer 17");
    // Never kept: the password and the privileges box.
    EXPECT_EQ(entry("rpw_entry")->text(), "");
    EXPECT_FALSE(find<QCheckBox>("check_userfix")->isChecked());
  }

  void expect_defaults() {
    EXPECT_EQ(menu("defpractice")->currentText(), "Best Practice V4");
    EXPECT_EQ(menu("defbox")->currentText(), "Zyxel AX 7501");
    EXPECT_EQ(entry("raddress_entry")->text(), "192.168.1.1");
    EXPECT_EQ(entry("ruser_entry")->text(), "root");
    EXPECT_EQ(entry("rport_entry")->text(), "22");
    EXPECT_EQ(entry("saddress_entry")->text(), "");
    EXPECT_EQ(entry("spage_entry")->text(), "cpe-config");
  }

  std::string file_text(const std::string& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::string file = folder + "/config/window.ini";
};

TEST_F(WindowRememberedInputs, TheFirstStartShowsTheDefaults) {
  start_window(file);
  expect_defaults();
}

TEST_F(WindowRememberedInputs, TheInputsOfARunComeBackAtTheNextStartWithoutThePassword) {
  start_window(file);
  type_inputs();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  // Typed after the run started and never run nor closed with: not kept.
  entry("spage_entry")->setText("typed later");

  start_window(file);
  expect_typed_inputs();
  EXPECT_THAT(file_text(file), HasSubstr("10.0.0.138"));
  EXPECT_THAT(file_text(file), Not(HasSubstr(kPassword)));
}

TEST_F(WindowRememberedInputs, ClosingKeepsWhatIsTyped) {
  start_window(file);
  type_inputs();
  quit_answer = true;
  ASSERT_TRUE(window->close());

  start_window(file);
  expect_typed_inputs();
  EXPECT_EQ(recorded.connects, 0);
  EXPECT_THAT(file_text(file), Not(HasSubstr(kPassword)));
}

TEST_F(WindowRememberedInputs, AFieldEmptiedBeforeQuittingComesBackWithItsDefault) {
  start_window(file);
  type_inputs();
  for (const char* name :
       {"raddress_entry", "ruser_entry", "rport_entry", "saddress_entry", "spage_entry"}) {
    entry(name)->clear();
  }
  quit_answer = true;
  ASSERT_TRUE(window->close());

  start_window(file);
  EXPECT_EQ(menu("defpractice")->currentText(), "Best Practice V3");  // kept as chosen
  EXPECT_EQ(entry("raddress_entry")->text(), "192.168.1.1");
  EXPECT_EQ(entry("ruser_entry")->text(), "root");
  EXPECT_EQ(entry("rport_entry")->text(), "22");
  EXPECT_EQ(entry("saddress_entry")->text(), "");
  EXPECT_EQ(entry("spage_entry")->text(), "cpe-config");
}

// The keyboard focus starts on the first empty field from the top: with the defaults or the
// kept inputs that is the password, which is never kept.
TEST_F(WindowRememberedInputs, TheFocusStartsOnTheFirstEmptyField) {
  start_window(file);
  EXPECT_EQ(window->focusWidget(), entry("rpw_entry"));

  type_inputs();
  quit_answer = true;
  ASSERT_TRUE(window->close());
  start_window(file);
  EXPECT_EQ(window->focusWidget(), entry("rpw_entry"));

  RememberedInputs kept;
  kept.router_user = "";  // as an older version kept an emptied field
  ASSERT_EQ(save_remembered_inputs(QString::fromStdString(file), kept), std::nullopt);
  start_window(file);
  EXPECT_EQ(entry("ruser_entry")->text(), "root");
  EXPECT_EQ(window->focusWidget(), entry("rpw_entry"));
}

TEST_F(WindowRememberedInputs, ATemplateOrDeviceNotOfferedLeavesTheDefault) {
  RememberedInputs kept;
  kept.practice = "Best Practice V9";
  kept.boxes = "Zyxel AX 9999";
  kept.router_port = "2200";
  ASSERT_EQ(save_remembered_inputs(QString::fromStdString(file), kept), std::nullopt);
  start_window(file);
  EXPECT_EQ(menu("defpractice")->currentText(), "Best Practice V4");
  EXPECT_EQ(menu("defbox")->currentText(), "Zyxel AX 7501");
  EXPECT_EQ(entry("rport_entry")->text(), "2200");
  EXPECT_EQ(entry("raddress_entry")->text(), "192.168.1.1");  // never kept: the default
}

TEST_F(WindowRememberedInputs, AFileThatCannotBeWrittenIsToldOnTheConsoleAndTheRunGoesOn) {
  // The folder to hold it is a regular file.
  std::ofstream(folder + "/not-a-folder") << "x";
  const std::string unwritable = folder + "/not-a-folder/window.ini";
  start_window(unwritable);
  expect_defaults();
  type_inputs();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  EXPECT_THAT(console.str(), HasSubstr("The window's inputs are not kept for the next start: "
                                       "cannot write " +
                                       unwritable));
}

}  // namespace
}  // namespace cpe
