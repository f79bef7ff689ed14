// The saved file against what Python's json module makes of the same dump (bench/dump_export.py:
// json.loads, the same cleaning, json.dumps(indent=2, separators=(",", ":"),
// ensure_ascii=False)), byte for byte, on dumps of awkward shapes: very wide maps, nesting up to
// the limit, keys given twice, numbers at the edges of their forms.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/layouts.h"
#include "core/models.h"
#include "core/romd_dump.h"
#include "files/atomic_write.h"
#include "run/dump_export.h"
#include "support/child_process.h"
#include "support/dump_fakes.h"
#include "support/run_target_of.h"
#include "support/saved_dump_files.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::read_file;
using testing::with_platform_line_ends;

// A map of `count` members whose values take turns among the kinds of value, some texts with
// escapes and text outside ASCII.
std::string wide_map(int count, const std::string& prefix) {
  std::string out = "{";
  for (int i = 0; i < count; ++i) {
    if (i) out += ",";
    out += "\"" + prefix + std::to_string(i) + "\":";
    switch (i % 6) {
      case 0:
        out += std::to_string(i * 7919);
        break;
      case 1:
        out += "\"Gäste \\\"" + std::to_string(i) + "\\\"\\n\"";
        break;
      case 2:
        out += std::to_string(i) + ".25";
        break;
      case 3:
        out += "[true,false,null]";
        break;
      case 4:
        out += "{\"Password\":\"p" + std::to_string(i) + "\",\"Keep\":" + std::to_string(i) + "}";
        break;
      default:
        out += "\"\\u00e9\\ud83d\\ude00/\\/\"";
    }
  }
  return out + "}";
}

// `levels` of nesting in all, counting the outermost map: maps and lists take turns below
// "LogGp", each map with a password member, the innermost one holding a value.
std::string deep_dump(int levels) {
  std::string open = "{\"X_ZYXEL_LoginCfg\":{\"LogGp\":[";
  std::string close = "]}}";
  for (int level = 4; level <= levels; ++level) {
    if (level % 2 == 0) {
      open += "{\"shadow\":\"$6$x\",\"L" + std::to_string(level) + "\":";
      close = "}" + close;
    } else {
      open += "[" + std::to_string(level) + ",";
      close = "]" + close;
    }
  }
  return open + "\"bottom\"" + close;
}

struct PythonCase {
  const char* name;
  std::string dump;
};

std::vector<PythonCase> python_cases() {
  return {
      {"the router fixture", read_file(fs::path(CPE_TEST_FIXTURES) / "romd_dump.json")},
      {"a map of 100,000 members",
       "{\"WiFi\":{\"SSID\":[{\"SSID\":\"Home\"}]},\"Wide\":" + wide_map(100000, "k") +
           ",\"X_ZYXEL_LoginCfg\":{\"LogGp\":[" + wide_map(5000, "g") + "]}}"},
      {"a list of 100,000 elements", "{\"Long\":[" +
                                         [] {
                                           std::string out;
                                           for (int i = 0; i < 100000; ++i)
                                             out += (i ? "," : "") + std::to_string(i % 97) + ".5";
                                           return out;
                                         }() +
                                         "]}"},
      {"511 levels", deep_dump(511)},
      {"512 levels", deep_dump(512)},
      {"keys given twice",
       R"({"WiFi":{"SSID":[{"SSID":"first"}]},"Top":1,"WiFi":{"SSID":[{"SSID":"second","SSID":"x"}],)"
       R"("AccessPoint":[{"Security":{"WEPKey":"a","Mode":"WEP","WEPKey":"b"}}]},"Top":{"Password":2},)"
       R"("X_ZYXEL_LoginCfg":{"LogGp":[{"Password":"a","Level":"high","Password":"b","Page":"x"},)"
       R"({"Level":"m","Account":{"Password":{"Hash":1}},"Account":[{"smbpasswd":"h","Name":"u"}]},)"
       R"({"a":1,"b":2,"a":3,"c":4,"b":5,"a":6}]},"Top":[3],)"
       R"("Many":)" +
           [] {
             // More members than the small-map path handles, every tenth key given again.
             std::string out = "{";
             for (int i = 0; i < 300; ++i) {
               if (i) out += ",";
               out += "\"m" + std::to_string(i % 10 == 9 ? i - 9 : i) + "\":" + std::to_string(i);
             }
             return out + "}";
           }() +
           "}"},
      {"numbers at the edges",
       R"({"n":[0,-0,1E2,1e-400,-1e-400,2e-320,5e-324,1.7976931348623157e308,)"
       R"(123456789012345678901234567890,-9223372036854775809,18446744073709551616,)"
       R"(1.5e16,1e15,1e16,0.1,1e-5,0.0001,-0.0,100000.0,1.0e+2,12345678901234567890.0]})"},
  };
}

class DumpExportAgainstPython : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cpe_dump_python_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Our saved file for `dump` (box not ticked).
  std::string ours(const std::string& dump) {
    const fs::path path = dir_ / "ours.json";
    testing::DumpEvents events;
    testing::DumpFakeDevice device(events, dump);
    testing::DumpFakeOperator op(events, path.string(), false);
    RunState state;
    choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
    std::ostringstream console;
    export_dump(device, op, Grid(200), model_row(kZyxelAX7501), state, console);
    return read_file(path);
  }

  std::string python(const std::string& dump) {
    const fs::path input = dir_ / "dump.json";
    const fs::path output = dir_ / "python.json";
    { std::ofstream(input, std::ios::binary) << dump; }
    const auto result = testing::run_program(
        {"/usr/bin/python3", DUMP_EXPORT_SCRIPT, input.string(), output.string(), "1"}, {},
        std::chrono::seconds(120));
    EXPECT_EQ(result.exit_code, 0) << "the Python script failed";
    return with_platform_line_ends(read_file(output));
  }

  fs::path dir_;
};

TEST_F(DumpExportAgainstPython, SavedFilesAreByteIdentical) {
  for (const PythonCase& c : python_cases()) {
    SCOPED_TRACE(c.name);
    const std::string expected = python(c.dump);
    ASSERT_FALSE(expected.empty());
    const std::string saved = ours(c.dump);
    EXPECT_EQ(saved.size(), expected.size());
    EXPECT_TRUE(saved == expected)
        << "first difference at byte "
        << std::mismatch(saved.begin(), saved.end(), expected.begin(), expected.end()).first -
               saved.begin();
  }
}

// Nesting beyond the limit ends the run by its failure rule, whatever the depth, without a crash
// and without touching an earlier file.
TEST_F(DumpExportAgainstPython, NestingBeyond512LevelsEndsTheRunAndKeepsTheEarlierFile) {
  for (const int levels : {513, 514, 30000, 100000}) {
    SCOPED_TRACE(levels);
    const fs::path path = dir_ / "config.json";
    write_file_atomically(path, "earlier export");
    testing::DumpEvents events;
    testing::DumpFakeDevice device(events, deep_dump(levels));
    testing::DumpFakeOperator op(events, path.string(), true);
    RunState state;
    choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
    std::ostringstream console;
    try {
      export_dump(device, op, Grid(200), model_row(kZyxelAX7501), state, console);
      ADD_FAILURE() << "no error";
    } catch (const DumpFormatError& e) {
      EXPECT_STREQ(e.what(), "the ROM-D dump is nested deeper than 512 levels");
    }
    EXPECT_EQ(read_file(path), "earlier export");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace cpe
