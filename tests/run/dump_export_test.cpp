#include "run/dump_export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/dump_tree_reader.h"
#include "core/json_writer.h"
#include "core/layouts.h"
#include "core/models.h"
#include "core/romd_dump.h"
#include "files/atomic_write.h"
#include "support/dump_fakes.h"
#include "support/grid_builder.h"
#include "support/run_target_of.h"
#include "support/saved_dump_files.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;
using testing::DumpEvents;
using testing::DumpFakeDevice;
using testing::DumpFakeOperator;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using testing::read_file;
using ::testing::StartsWith;
using testing::with_platform_line_ends;

// romd_dump.json is a ROM-D dump as the router prints it. The two *.saved.json files were made
// apart from this code, with Python's json.dump(indent=2, separators=(",", ":"),
// ensure_ascii=False) of the cleaned dump (with the page lists below for the second one), which
// writes the saved-dump format byte for byte.
std::string fixture(const std::string& name) {
  return read_file(fs::path(CPE_TEST_FIXTURES) / name);
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// The privilege rows that produce the page lists of romd_dump.privileges.saved.json: entry n of
// the table pairs with the n-th row of the layout's privilege range. Rows 3 to 12 are missing
// from the sheet, the other unnamed rows are empty cells.
Grid privilege_sheet(const RunState& state) {
  const int start = state.traversal_dict.at("accp").start;
  Grid grid(200);
  for (int n = 13; n <= 50; ++n) grid[start + n - 1] = testing::row_e("");
  const std::vector<std::pair<int, std::string>> rows = {
      {1, "Admin"}, {2, "true"},   {13, "user"}, {25, " Admin + User "},
      {35, "TRUE"}, {45, "admin"}, {47, "user"}, {50, "false"},
  };
  for (const auto& [n, text] : rows) grid[start + n - 1] = testing::row_e(text);
  return grid;
}

class DumpExport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cpe_dump_export_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A run's state after its layout choice.
  static RunState state_for(std::string_view practice, std::string_view boxes) {
    RunState state;
    choose_layout(target_of(practice, boxes), state);
    return state;
  }

  std::size_t files_in_dir() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
  DumpEvents events_;
  std::ostringstream console_;
};

TEST_F(DumpExport, BoxNotTickedSavesTheCleanedDumpOnly) {
  const fs::path path = dir_ / "config.json";
  DumpFakeDevice device(events_, fixture("romd_dump.json"));
  DumpFakeOperator op(events_, path.string(), false);
  RunState state = state_for(kBestPracticeV4, kZyxelAX7501);

  export_dump(device, op, privilege_sheet(state), model_row(kZyxelAX7501), state, console_);

  // The dump request shows no pane line; no privilege line shows in either pane; the last line
  // says where the dump went.
  EXPECT_THAT(events_,
              ElementsAre("get_save_path", "exec zycli cfgdump romd", "is_checked_usergroup",
                          "message: ROM-D dump saved to " + path.string()));
  EXPECT_EQ(console_.str(), path.string() + "\n");
  const std::string saved = read_file(path);
  EXPECT_EQ(saved, with_platform_line_ends(fixture("romd_dump.saved.json")));
  EXPECT_EQ(saved.back(), '}');
  for (const char* secret : {"Sommer2024", "Sup3rv1s0r", "$6$", "8846F7EA", "9f86d081", "1234\"",
                             "old1", "old2", "Zyxel_1A2B", "Müller 5G"}) {
    EXPECT_THAT(saved, ::testing::Not(HasSubstr(secret))) << secret;
  }
  EXPECT_EQ(state.privileges.admin_privilege, cfg_privilege::kAdminPrivilegeBase);
  EXPECT_EQ(files_in_dir(), 1u);
}

struct DeviceCase {
  std::string_view practice;
  std::string_view boxes;
  bool unidentified;
};

TEST_F(DumpExport, BoxTickedInjectsThePrivilegesOfTheSheet) {
  const std::vector<DeviceCase> cases = {
      {kBestPracticeV4, kZyxelAX7501, false},   {kBestPracticeV3, kZyxelEX5601T0, false},
      {kBestPracticeV4, kZyxelEX5601T0, false}, {kBestPracticeV3, kZyxelWX5600, true},
      {kBestPracticeV4, kZyxelWX5600, true},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(std::string(c.practice) + " / " + std::string(c.boxes));
    events_.clear();
    console_.str("");
    const fs::path path = dir_ / "config.json";
    DumpFakeDevice device(events_, fixture("romd_dump.json"));
    DumpFakeOperator op(events_, path.string(), true);
    RunState state = state_for(c.practice, c.boxes);

    export_dump(device, op, privilege_sheet(state), *target_of(c.practice, c.boxes).device, state,
                console_);

    std::vector<std::string> expected = {"get_save_path", "exec zycli cfgdump romd",
                                         "is_checked_usergroup",
                                         "log: Adding Access Privileges ... "};
    if (c.unidentified) {
      expected.push_back(
          "message: Unidentified CPE Selected, using default privilege commands ... ");
    }
    expected.push_back("log: Injecting Access Privileges to " + path.string());
    expected.push_back("message: Access Privileges added ...");
    expected.push_back("message: ROM-D dump saved to " + path.string());
    EXPECT_THAT(events_, ElementsAreArray(expected));
    EXPECT_EQ(read_file(path), with_platform_line_ends(fixture("romd_dump.privileges.saved.json")));

    const std::string console = console_.str();
    EXPECT_THAT(console, StartsWith(path.string() + "\n"));
    EXPECT_EQ(count(console, "state received: "), 50u);
    EXPECT_EQ(count(console, "WARNING: Customer field is \n"), 10u) << "rows 3 to 12 are missing";
    EXPECT_THAT(console, HasSubstr("state received: admin\ncommand received: Broadband,Wireless,"
                                   "Home_Networking,Routing,QoS,NAT,DNS,IGMP_MLD,Vlan_Group,"
                                   "Interface_Grouping,USB_Service\n"));
    EXPECT_THAT(console, HasSubstr("state received: admin+user\ncommand received: Log,"));
    EXPECT_THAT(console, HasSubstr("state received: \ncommand received: Wireless\n"));
    EXPECT_THAT(console, EndsWith("state received: false\ncommand received: Diagnostic_id\n"));
    EXPECT_THAT(console, ::testing::Not(HasSubstr("SFPManagement")));
  }
}

TEST_F(DumpExport, CancelledDialogWritesNoFileButRunsEveryOtherStep) {
  DumpFakeDevice device(events_, fixture("romd_dump.json"));
  DumpFakeOperator op(events_, "", true);
  RunState state = state_for(kBestPracticeV4, kZyxelAX7501);

  export_dump(device, op, privilege_sheet(state), model_row(kZyxelAX7501), state, console_);

  EXPECT_THAT(events_, ElementsAre("get_save_path", "exec zycli cfgdump romd",
                                   "is_checked_usergroup", "log: Adding Access Privileges ... ",
                                   "log: Injecting Access Privileges to ",
                                   "message: Access Privileges added ...",
                                   "message: ROM-D dump not saved: no file was chosen"));
  EXPECT_THAT(console_.str(), StartsWith("\nWARNING: Customer field is \n"));
  EXPECT_EQ(files_in_dir(), 0u);
  EXPECT_THAT(state.privileges.admin_privilege, EndsWith(",Diagnostic_id"));
}

TEST_F(DumpExport, AnswerThatIsNotJsonEndsTheRunAndKeepsAnEarlierFile) {
  const fs::path path = dir_ / "config.json";
  write_file_atomically(path, "earlier export");
  DumpFakeDevice device(events_, "{\n  \"WiFi\":{\"SSID\":[{\"SSID\":\"Home\"}]\n");
  DumpFakeOperator op(events_, path.string(), true);
  RunState state = state_for(kBestPracticeV4, kZyxelAX7501);

  try {
    export_dump(device, op, privilege_sheet(state), model_row(kZyxelAX7501), state, console_);
    ADD_FAILURE() << "no error";
  } catch (const DumpFormatError& e) {
    EXPECT_THAT(e.what(), HasSubstr("the answer to \"zycli cfgdump romd\" is not JSON"));
    EXPECT_THAT(e.what(), ::testing::Not(HasSubstr("Home")));
  }
  EXPECT_THAT(events_, ElementsAre("get_save_path", "exec zycli cfgdump romd"));
  EXPECT_EQ(read_file(path), "earlier export");
  EXPECT_EQ(files_in_dir(), 1u);
}

// Dumps made by a generator, of the shapes a hostile router would send, against the limits.
std::string nested_zeros(int levels, std::size_t zeros) {
  std::string dump = "{\"a\":" + std::string(static_cast<std::size_t>(levels), '[');
  for (std::size_t i = 0; i < zeros; ++i) dump += i ? ",0" : "0";
  return dump + std::string(static_cast<std::size_t>(levels), ']') + "}";
}

std::string flat_zeros(std::size_t zeros) { return nested_zeros(1, zeros); }

// `count` copies of `item` in a list under "a".
std::string repeated_in_list(const std::string& item, std::size_t count) {
  std::string dump = "{\"a\":[";
  for (std::size_t i = 0; i < count; ++i) (dump += i ? "," : "") += item;
  return dump + "]}";
}

// What the export refuses ends the run before anything is written: an earlier file stays, no
// temporary file is left.
TEST_F(DumpExport, ADumpPastTheLimitsIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string name;
    std::string dump;
    std::string said;
  };
  // 300,000 zeros 509 levels deep: 600 KB from the router, some 300 MB once indented.
  const std::vector<Case> table = {
      {"deep", nested_zeros(509, 300'000),
       "the ROM-D dump would take more than 256 MiB when saved"},
      // 6,000,000 zeros, 12,000,007 bytes: 96 MB of tree against ceil(4 x 11.44) + 64 MiB.
      {"little text per value", flat_zeros(6'000'000),
       "the ROM-D dump would take more than 110 MiB of memory to read"},
  };
  for (const Case& c : table) {
    const fs::path path = dir_ / "config.json";
    write_file_atomically(path, "earlier export");
    DumpFakeDevice device(events_, c.dump);
    DumpFakeOperator op(events_, path.string(), false);
    RunState state = state_for(kBestPracticeV4, kZyxelAX7501);
    try {
      export_dump(device, op, Grid(), model_row(kZyxelAX7501), state, console_);
      ADD_FAILURE() << c.name << ": saved";
    } catch (const DumpFormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.said) << c.name;
    }
    EXPECT_TRUE(read_file(path) == "earlier export") << c.name;  // never printed whole
    EXPECT_EQ(files_in_dir(), 1u) << c.name;
  }
  // Within both limits, saved: 4,000,000 zeros, and a dense dump of 4,050,001 values (more than
  // a count of values once allowed) in small maps.
  struct Saved {
    std::string name;
    std::string dump;
    std::uintmax_t size;
  };
  const std::vector<Saved> saved = {
      {"zeros", flat_zeros(4'000'000), 7u * 4'000'000 + 14},
      {"dense", repeated_in_list(R"({"key":1,"value":"text"})", 1'350'000), 49u * 1'350'000 + 14},
  };
  for (const Saved& c : saved) {
    const fs::path path = dir_ / (c.name + ".json");
    DumpFakeDevice device(events_, c.dump);
    DumpFakeOperator op(events_, path.string(), false);
    RunState state = state_for(kBestPracticeV4, kZyxelAX7501);
    export_dump(device, op, Grid(), model_row(kZyxelAX7501), state, console_);
    // Written piece by piece, the same text as written whole.
    EXPECT_TRUE(read_file(path) == write_json(read_dump_tree(c.dump).root(), kPlatformLineEnd))
        << c.name;
    EXPECT_EQ(fs::file_size(path), c.size) << c.name;
  }
}

// A stop asked for while a large dump is read, measured or written ends the export at the next
// check (the checks come every 65,536 values and every megabyte written): no file, an earlier
// one kept.
TEST_F(DumpExport, AStopDuringTheExportEndsItWithoutAFile) {
  for (int asks_before_stop : {0, 3, 20, 40}) {
    const fs::path path = dir_ / "config.json";
    write_file_atomically(path, "earlier export");
    DumpFakeDevice device(events_, flat_zeros(1'500'000));
    DumpFakeOperator op(events_, path.string(), false);
    RunState state = state_for(kBestPracticeV4, kZyxelAX7501);
    int asked = 0;
    const StopRequested stop = [&] { return asked++ >= asks_before_stop; };
    EXPECT_THROW(export_dump(device, op, Grid(), model_row(kZyxelAX7501), state, console_, stop),
                 RunCancelled)
        << asks_before_stop;
    EXPECT_TRUE(read_file(path) == "earlier export") << asks_before_stop;
    EXPECT_EQ(files_in_dir(), 1u) << asks_before_stop;
  }
}

TEST_F(DumpExport, FailedDumpRequestEndsTheRun) {
  const fs::path path = dir_ / "config.json";
  DumpFakeDevice device(events_, "{}");
  device.failure = "answer time-out after 60 s";
  DumpFakeOperator op(events_, path.string(), false);
  RunState state = state_for(kBestPracticeV4, kZyxelAX7501);
  EXPECT_THROW(export_dump(device, op, Grid(), model_row(kZyxelAX7501), state, console_),
               DeviceError);
  EXPECT_EQ(files_in_dir(), 0u);
}

TEST_F(DumpExport, MissingLoginGroupsMatterOnlyWithTheBoxTicked) {
  const std::string two_groups =
      R"({"X_ZYXEL_LoginCfg":{"LogGp":[{"Level":"high"},{"Level":"medium","Password":"x"}]}})";
  const fs::path path = dir_ / "config.json";
  RunState state = state_for(kBestPracticeV4, kZyxelEX5601T0);
  {
    DumpFakeDevice device(events_, two_groups);
    DumpFakeOperator op(events_, path.string(), false);
    export_dump(device, op, privilege_sheet(state), model_row(kZyxelEX5601T0), state, console_);
    EXPECT_EQ(read_file(path),
              with_platform_line_ends("{\n  \"X_ZYXEL_LoginCfg\":{\n    \"LogGp\":[\n      {\n"
                                      "        \"Level\":\"high\"\n      },\n      {\n"
                                      "        \"Level\":\"medium\"\n      }\n    ]\n  }\n}"));
  }
  events_.clear();
  const std::string earlier = read_file(path);
  DumpFakeDevice device(events_, two_groups);
  DumpFakeOperator op(events_, path.string(), true);
  try {
    export_dump(device, op, privilege_sheet(state), model_row(kZyxelEX5601T0), state, console_);
    ADD_FAILURE() << "no error";
  } catch (const DumpFormatError& e) {
    EXPECT_THAT(e.what(), HasSubstr("has 2 login groups"));
    EXPECT_THAT(e.what(), HasSubstr("a second (admin) and a third (user) one"));
  }
  EXPECT_THAT(events_, ElementsAre("get_save_path", "exec zycli cfgdump romd",
                                   "is_checked_usergroup", "log: Adding Access Privileges ... ",
                                   "log: Injecting Access Privileges to " + path.string()));
  EXPECT_EQ(read_file(path), earlier);
}

TEST_F(DumpExport, PathThatCannotBeWrittenEndsTheRunWithoutTouchingAnEarlierFile) {
  // A name of 255 bytes is the longest a directory entry can hold, so the file can exist but no
  // temporary file can be made beside it: the write fails even for root.
  const fs::path path = dir_ / (std::string(250, 'd') + ".json");
  { std::ofstream(path) << "earlier export"; }
  ASSERT_EQ(read_file(path), "earlier export");
  DumpFakeDevice device(events_, fixture("romd_dump.json"));
  DumpFakeOperator op(events_, path.string(), false);
  RunState state = state_for(kBestPracticeV4, kZyxelAX7501);
  try {
    export_dump(device, op, Grid(), model_row(kZyxelAX7501), state, console_);
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_THAT(e.what(),
                StartsWith("the ROM-D dump was not saved: cannot write " + path.string()));
  }
  EXPECT_EQ(read_file(path), "earlier export");
  EXPECT_EQ(files_in_dir(), 1u);

  const fs::path missing = dir_ / "no such folder" / "config.json";
  DumpFakeOperator elsewhere(events_, missing.string(), false);
  try {
    export_dump(device, elsewhere, Grid(), model_row(kZyxelAX7501), state, console_);
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_THAT(e.what(), HasSubstr(missing.string()));
  }
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

// A path that cannot take the dump does not lose it: the operator is asked again with the reason
// until a path takes it.
TEST_F(DumpExport, AFailedWriteAsksAgainUntilAPathTakesTheDump) {
  const std::string unwritable = "/proc/cpe-no-such-folder/config.json";
  const fs::path too_long = dir_ / (std::string(250, 'd') + ".json");
  { std::ofstream(too_long) << "earlier export"; }
  const fs::path good = dir_ / "config.json";
  DumpFakeDevice device(events_, fixture("romd_dump.json"));
  DumpFakeOperator op(events_, unwritable, false);
  op.next_paths = {too_long.string(), good.string()};
  RunState state = state_for(kBestPracticeV4, kZyxelAX7501);
  int kept = 0;
  export_dump(device, op, Grid(), model_row(kZyxelAX7501), state, console_, {},
              [&kept](const DumpContent&) {
                ++kept;
                return std::string("nowhere");
              });
  EXPECT_EQ(read_file(good), with_platform_line_ends(fixture("romd_dump.saved.json")));
  EXPECT_EQ(read_file(too_long), "earlier export");
  EXPECT_EQ(kept, 0) << "a dump that was saved is not kept elsewhere";
  const auto asked = std::count_if(events_.begin(), events_.end(), [](const std::string& e) {
    return e.starts_with("asked again: ROM-D dump not saved: cannot write ");
  });
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(events_.back(), "message: ROM-D dump saved to " + good.string());
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "exec zycli cfgdump romd"), 1)
      << "the dump is asked of the router once";
}

// When the operator gives no other path, the dump is kept where the front end keeps it, the
// message pane says where (or that it could be kept nowhere), and the run still ends failed.
TEST_F(DumpExport, ADumpNoPathTookIsKeptAndTheRunEndsFailed) {
  DumpFakeDevice device(events_, fixture("romd_dump.json"));
  RunState state = state_for(kBestPracticeV4, kZyxelAX7501);
  struct Case {
    DumpKeeper keep;
    std::string said;
  };
  std::string kept_text;
  const std::vector<Case> cases = {
      {[&kept_text](const DumpContent& content) {
         content([&kept_text](std::string_view piece) { kept_text += piece; });
         return std::string("/kept/here.romd.json");
       },
       "message: ROM-D dump kept in /kept/here.romd.json"},
      {[](const DumpContent&) -> std::string { throw FileWriteError("disk full"); },
       "message: ROM-D dump kept nowhere: disk full"},
  };
  for (const Case& c : cases) {
    events_.clear();
    DumpFakeOperator op(events_, "/proc/cpe-no-such-folder/config.json", false);
    EXPECT_THROW(
        export_dump(device, op, Grid(), model_row(kZyxelAX7501), state, console_, {}, c.keep),
        FileWriteError);
    EXPECT_THAT(events_, ::testing::Contains(c.said));
  }
  EXPECT_EQ(kept_text, with_platform_line_ends(fixture("romd_dump.saved.json")));
}

TEST_F(DumpExport, LayoutWithoutPrivilegeRowsIsAClearError) {
  DumpFakeDevice device(events_, fixture("romd_dump.json"));
  DumpFakeOperator op(events_, "", true);
  RunState state;  // no layout chosen
  try {
    export_dump(device, op, Grid(), model_row(kZyxelAX7501), state, console_);
    ADD_FAILURE() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("no access privilege rows"));
  }
}

}  // namespace
}  // namespace cpe
