// The progress bar through a run: a text for each phase before and after the sections, one per
// section, and the outcome at the end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QRegularExpression>

#include "run/configuration_run.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using testing::WindowTest;

// A sheet that first asks for the Google consent, which the operator gives at once.
class SheetWithSignIn : public testing::FakeSheet {
 public:
  SheetWithSignIn(testing::Events& events, std::function<void(const std::string&)> tell)
      : FakeSheet(events), tell_(std::move(tell)) {}
  void get_sheet_credentials() override {
    tell_("Sign in to Google in the web browser");
    FakeSheet::get_sheet_credentials();
  }

 private:
  std::function<void(const std::string&)> tell_;
};

class WindowProgress : public WindowTest {
 protected:
  // The texts the progress bar showed during one run, sections folded into "<sections>".
  QStringList run_and_record(const WindowServices& s) {
    window = std::make_unique<OperatorWindow>(s, dialogs());
    QStringList shown;
    QObject::connect(
        window.get(), &OperatorWindow::progress_text_changed, [this, &shown](const QString& text) {
          static const QRegularExpression section(QString("^\\d+/%1 ").arg(kRunSections));
          if (!section.match(text).hasMatch()) {
            shown << text;
          } else if (shown.isEmpty() || shown.back() != "<sections>") {
            shown << "<sections>";
          }
          ++texts;
        });
    entry("raddress_entry")->setText("127.0.0.1");
    fill_sheet_address();
    run_button()->click();
    EXPECT_TRUE(wait_for_run_end());
    return shown;
  }
  int texts = 0;  // every text shown, sections counted one by one
};

TEST_F(WindowProgress, EachPhaseHasItsText) {
  struct Case {
    const char* name;
    bool sign_in;
    bool sheet_check;
    QStringList expected;
  };
  const Case cases[] = {
      {"CSV sheet, no check",
       false,
       false,
       {"Connecting", "Reading the sheet", "Clearing the router", "<sections>", "Saving the dump",
        "Finished"}},
      {"Google sign-in and the sheet check",
       true,
       true,
       {"Connecting", "Reading the sheet", "Waiting for the Google sign-in", "Reading the sheet",
        "Checking the sheet", "Clearing the router", "<sections>", "Saving the dump", "Finished"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    texts = 0;
    WindowServices s = services();
    if (c.sign_in) {
      s.open_sheet = [this](const std::string&, std::function<void(const std::string&)> tell) {
        auto sheet = std::make_unique<SheetWithSignIn>(recorded.events, std::move(tell));
        sheet->grid = testing::filled_sheet();
        return sheet;
      };
    }
    testing::Events model_events;
    if (c.sheet_check) {
      s.router_model = [&model_events](const DeviceProfile&) -> std::unique_ptr<Device> {
        auto device = std::make_unique<testing::FakeDevice>(model_events);
        device->answer = testing::answer_like_router;
        return device;
      };
    }
    EXPECT_EQ(run_and_record(s), c.expected);
    EXPECT_GE(texts, static_cast<int>(c.expected.size()) - 1 + kRunSections)
        << "a text per section";
    EXPECT_EQ(find<QProgressBar>("progress_bar")->value(), 13);
  }
}

TEST_F(WindowProgress, ARunWithProblemsEndsWithItsOwnText) {
  WindowServices s = services();
  s.connect = [this](const std::string&, const std::string&, const std::string&,
                     const std::string&) -> std::unique_ptr<Device> {
    auto device = std::make_unique<testing::FakeDevice>(recorded.events);
    // The router does not accept any configuration command.
    device->answer = [](const std::string& command) {
      return command == "zycli cfgdump romd" ? testing::kFakeDump : std::string("Error: no");
    };
    return device;
  };
  const QStringList shown = run_and_record(s);
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed_with_problems);
  EXPECT_EQ(shown.back(), "Finished with problems");
}

}  // namespace
}  // namespace cpe
