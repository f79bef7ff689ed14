#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace cpe {
namespace {

TEST(Settings, EveryKeyIsOptional) {
  const Settings s = parse_settings("{}");
  EXPECT_EQ(s.connect_timeout_s, 10);
  EXPECT_EQ(s.answer_timeout_s, 60);
  EXPECT_EQ(s.pace_scale, 1);
  EXPECT_EQ(s.parking_space_acs_url.rfind("http://", 0), 0u);
}

TEST(Settings, ReadsGivenKeys) {
  const Settings s = parse_settings(
      R"({"pace_scale": 0, "answer_timeout_s": 1.5, "parking_space_acs_url": "http://acs.isp.test",
          "transcript_dir": ""})");
  EXPECT_EQ(s.pace_scale, 0);
  EXPECT_EQ(s.answer_timeout_s, 1.5);
  EXPECT_EQ(s.parking_space_acs_url, "http://acs.isp.test");
  EXPECT_EQ(s.transcript_dir, "");
}

TEST(Settings, BadFilesAreClearErrors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", "not valid JSON"},
      {"[1]", "one JSON object"},
      {R"({"pace_scal": 1})", "unknown setting \"pace_scal\""},
      {R"({"pace_scale": "fast"})", "\"pace_scale\" must be a number"},
      {R"({"answer_timeout_s": -1})", "\"answer_timeout_s\" must not be negative"},
      {R"({"oauth_token_uri": 5})", "\"oauth_token_uri\" must be a text"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parse_settings(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(Settings, MissingFileGivesDefaultsAndAFileIsRead) {
  const auto dir = std::filesystem::temp_directory_path() / "cpe_settings_test";
  std::filesystem::create_directories(dir);
  EXPECT_EQ(load_settings(dir / "absent.json").pace_scale, 1);
  { std::ofstream(dir / "settings.json") << R"({"pace_scale": 0.25})"; }
  EXPECT_EQ(load_settings(dir / "settings.json").pace_scale, 0.25);
  { std::ofstream(dir / "broken.json") << "{"; }
  EXPECT_THROW(load_settings(dir / "broken.json"), SettingsError);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cpe
