// Which sheet a run reads, and the sheet opened on the run's first use.
#include "gui/sheet_source.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "support/fake_ports.h"

namespace cpe {
namespace {

using testing::Events;

class SheetSource : public ::testing::Test {
 protected:
  SheetSource() {
    const std::string dir = folder.path().toStdString();
    csv = dir + "/customer.CSV";
    std::ofstream(csv) << "a,b,c\n";
    std::filesystem::create_directory(dir + "/folder.csv");
    choose = choose_sheet_source(opener("csv"), opener("google"));
  }

  OpenSheetFn opener(std::string kind) {
    return [this, kind](const std::string& text, Operator&) -> std::unique_ptr<Sheet> {
      opened.push_back(kind + " " + text);
      return std::make_unique<testing::FakeSheet>(events);
    };
  }

  QTemporaryDir folder;
  std::string csv;
  Events events;
  testing::FakeOperator op{events};
  std::vector<std::string> opened;
  OpenSheetFn choose;
};

TEST_F(SheetSource, LocalCsvFileIsReadFromTheFileAndEverythingElseFromGoogle) {
  const std::string dir = folder.path().toStdString();
  for (const std::string& text : {csv, dir + "/missing.csv", dir + "/folder.csv",
                                  std::string("https://docs.google.com/spreadsheets/d/1AbC/edit"),
                                  std::string("1AbC"), std::string("")}) {
    choose(text, op);
  }
  EXPECT_EQ(
      opened,
      (std::vector<std::string>{
          "csv " + csv, "google " + dir + "/missing.csv", "google " + dir + "/folder.csv",
          "google https://docs.google.com/spreadsheets/d/1AbC/edit", "google 1AbC", "google "}));
}

TEST_F(SheetSource, DeferredSheetOpensOnFirstUseOnlyOnce) {
  DeferredSheet sheet(opener("google"), "1AbC", op);
  EXPECT_TRUE(opened.empty());
  sheet.get_sheet_credentials();
  sheet.read_sheet_grid("1AbC", "cpe-config");
  EXPECT_EQ(opened, std::vector<std::string>{"google 1AbC"});
  EXPECT_EQ(events, (Events{"credentials", "read 1AbC cpe-config"}));
}

TEST_F(SheetSource, SheetThatCannotBeOpenedFailsAtFirstUseWithItsReason) {
  DeferredSheet failing(
      [](const std::string&, Operator&) -> std::unique_ptr<Sheet> {
        throw std::runtime_error("credentials.json not found");
      },
      "1AbC", op);
  try {
    failing.get_sheet_credentials();
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "credentials.json not found");
  }
  DeferredSheet unconfigured({}, "1AbC", op);
  EXPECT_THROW(unconfigured.get_sheet_credentials(), std::runtime_error);
}

}  // namespace
}  // namespace cpe
