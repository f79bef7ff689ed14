// The names and fingerprints a run's record carries: its RUN-ID, the sheet's SHA-256 and the
// router's serial number from its dump.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "core/dump_search.h"
#include "core/dump_tree_reader.h"
#include "run/run_id.h"
#include "run/sheet_digest.h"

namespace cpe {
namespace {

TEST(RunId, TimeWorkstationAndRandomDigits) {
  using namespace std::chrono;
  const auto at = sys_days{year{2027} / 3 / 9} + hours{7} + minutes{5} + seconds{42} +
                  milliseconds{999};
  EXPECT_EQ(make_run_id(at, "shop-laptop-3", "0a1b2c3d"), "20270309-070542-shop-laptop-3-0a1b2c3d");
  EXPECT_EQ(make_run_id(at, "tech's PC/2", "ffffffff"), "20270309-070542-tech_s_PC_2-ffffffff");
  EXPECT_EQ(make_run_id(at, "", "00000000"), "20270309-070542-workstation-00000000");
  EXPECT_EQ(make_run_id(at, std::string(100, 'w'), "12345678"),
            "20270309-070542-" + std::string(64, 'w') + "-12345678");
  for (const char* bad : {"", "1234567", "123456789", "1234567g"}) {
    EXPECT_THROW(make_run_id(at, "ws", bad), std::invalid_argument) << bad;
  }
}

TEST(RunId, FreshOnesDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string suffix = random_run_suffix();
    EXPECT_THAT(suffix, ::testing::MatchesRegex("[0-9a-f]{8}"));
    seen.insert(new_run_id());
  }
  EXPECT_GT(seen.size(), 95u);
  EXPECT_FALSE(workstation_name().empty());
}

TEST(SheetDigest, CompactJsonOfTheGridAndItsSha256) {
  const Grid grid = {{"Label", "", "x \"y\"\\z"}, {}, {"tab\there", "new\nline", "\x01", "Grüße"}};
  EXPECT_EQ(grid_json(grid),
            "[[\"Label\",\"\",\"x \\\"y\\\"\\\\z\"],[],[\"tab\\there\",\"new\\nline\",\"\\u0001\","
            "\"Grüße\"]]");
  // SHA-256 of "[]" and of "[[\"a\"]]" (as sha256sum gives them).
  EXPECT_EQ(sheet_sha256({}), "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");
  EXPECT_EQ(sheet_sha256({{"a"}}),
            "c627d6b8b978093b210110371dfce229bf398934563f633e4bd1aa88426a9872");
  EXPECT_NE(sheet_sha256({{"a", ""}}), sheet_sha256({{"a"}}));
}

TEST(RouterSerial, FirstSerialNumberDepthFirst) {
  struct Case {
    const char* dump;
    std::optional<std::string> serial;
  };
  const Case cases[] = {
      {R"({"DeviceInfo":{"SerialNumber":"S220Y00000042"}})", "S220Y00000042"},
      // Depth first: the member inside the first map comes before a later top-level one.
      {R"({"A":{"B":[{"SerialNumber":"deep"}]},"SerialNumber":"top"})", "deep"},
      {R"({"SerialNumber":"top","A":{"SerialNumber":"deep"}})", "top"},
      {R"({"serialnumber":"case differs","X":[[{"SerialNumber":12345}]]})", "12345"},
      {R"({"SerialNumber":{"Main":"M1","Parts":[1,true,null]}})",
       R"({"Main":"M1","Parts":[1,true,null]})"},
      {R"({"DeviceInfo":{"ModelName":"AX7501"}})", std::nullopt},
  };
  for (const Case& c : cases) {
    const DumpTree dump = read_dump_tree(c.dump);
    EXPECT_EQ(router_serial_number(dump.root()), c.serial) << c.dump;
  }
  // Any depth the reader takes is walked without recursion.
  const std::string deep =
      "{\"a\":" + std::string(500, '[') + "{\"SerialNumber\":\"x\"}" + std::string(500, ']') + "}";
  EXPECT_EQ(router_serial_number(read_dump_tree(deep).root()), "x");
}

}  // namespace
}  // namespace cpe
