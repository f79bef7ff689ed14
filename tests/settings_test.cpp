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
      {"not json", "settings file is not valid JSON: "},
      {"[1]", "settings file is not a JSON object"},
      {R"({"pace_scal": 1})", "unknown setting \"pace_scal\""},
      {R"({"pace_scale": "fast"})", "\"pace_scale\" must be a number"},
      {R"({"answer_timeout_s": -1})", "\"answer_timeout_s\" must not be negative"},
      {R"({"oauth_token_uri": 5})", "\"oauth_token_uri\" must be a text"},
      {R"({"host_keys": ["SHA256:x"]})", "\"host_keys\" must map router addresses to host keys"},
      {R"({"host_keys": {"192.168.1.1": "aa:bb:cc"}})",
       "the host key of \"192.168.1.1\" must be a fingerprint"},
      {R"({"host_keys": {"192.168.1.1": 5}})", "the host key of \"192.168.1.1\" must be"},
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

TEST(Settings, HostKeysMapAddressesToFingerprints) {
  const Settings s = parse_settings(
      R"({"host_keys": {"192.168.1.1": "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s", "10.0.0.7": "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"}})");
  EXPECT_EQ(s.host_keys,
            (std::map<std::string, std::string>{
                {"10.0.0.7", "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"},
                {"192.168.1.1", "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"}}));
  EXPECT_TRUE(parse_settings("{}").host_keys.empty());
}

TEST(Settings, HostKeyFingerprintsAreOpenSshsForm) {
  EXPECT_TRUE(is_host_key_fingerprint("SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"));
  for (const std::string bad :
       {"", "SHA256:", "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s=",
        "sha256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s",
        "MD5:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s",
        "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2",
        "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD-s"}) {
    EXPECT_FALSE(is_host_key_fingerprint(bad)) << bad;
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

// What a run does with the router's dump before clearing: one of three words, "keep" by default.
TEST(Settings, BeforeDumpIsKeepOffOrRequire) {
  EXPECT_EQ(parse_settings("{}").before_dump, BeforeDump::keep);
  EXPECT_EQ(parse_settings(R"({"before_dump": "keep"})").before_dump, BeforeDump::keep);
  EXPECT_EQ(parse_settings(R"({"before_dump": "off"})").before_dump, BeforeDump::off);
  EXPECT_EQ(parse_settings(R"({"before_dump": "require"})").before_dump, BeforeDump::require);
  for (const char* bad : {R"({"before_dump": "Keep"})", R"({"before_dump": ""})",
                          R"({"before_dump": true})", R"({"before_dump": null})"}) {
    try {
      parse_settings(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const SettingsError& e) {
      EXPECT_STREQ(e.what(), "setting \"before_dump\" must be \"keep\", \"off\" or \"require\"");
    }
  }
}

}  // namespace
}  // namespace cpe
