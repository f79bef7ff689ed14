#include "settings/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "settings/number_ranges.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

TEST(Settings, EveryKeyIsOptional) {
  const Settings s = parse_settings("{}");
  EXPECT_EQ(s.connect_timeout_s, 10);
  EXPECT_EQ(s.answer_timeout_s, 60);
  EXPECT_EQ(s.pace_scale, 1);
  EXPECT_EQ(s.parking_space_acs_url.rfind("http://", 0), 0u);
  EXPECT_EQ(s.history_dir, "");  // the history is off until a shop turns it on
  EXPECT_EQ(s.history_remote, "");
}

TEST(Settings, ReadsGivenKeys) {
  const Settings s = parse_settings(
      R"({"pace_scale": 0, "answer_timeout_s": 1.5, "parking_space_acs_url": "http://acs.isp.test",
          "transcript_dir": "", "history_dir": "visits",
          "history_remote": "ssh://git@server.test/srv/history.git"})");
  EXPECT_EQ(s.pace_scale, 0);
  EXPECT_EQ(s.answer_timeout_s, 1.5);
  EXPECT_EQ(s.parking_space_acs_url, "http://acs.isp.test");
  EXPECT_EQ(s.transcript_dir, "");
  EXPECT_EQ(s.history_dir, "visits");
  EXPECT_EQ(s.history_remote, "ssh://git@server.test/srv/history.git");
}

TEST(Settings, BadFilesAreClearErrors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", "settings file is not valid JSON: "},
      {"[1]", "settings file is not a JSON object"},
      {R"({"pace_scal": 1})", "unknown setting \"pace_scal\""},
      {R"({"pace_scale": "fast"})", "\"pace_scale\" must be a number"},
      {R"({"answer_timeout_s": -1})",
       "\"answer_timeout_s\" must be a number of seconds from 0 (no limit) to 86400, not -1"},
      {R"({"oauth_token_uri": 5})", "\"oauth_token_uri\" must be a text"},
      {R"({"history_dir": true})", "\"history_dir\" must be a text"},
      {R"({"history_remote": ["a"]})", "\"history_remote\" must be a text"},
      {R"({"host_keys": ["SHA256:x"]})", "\"host_keys\" must map router addresses to host keys"},
      {R"({"host_keys": {"192.168.1.1": "aa:bb:cc"}})",
       "the host key of \"192.168.1.1\" must be a fingerprint"},
      {R"({"host_keys": {"192.168.1.1": 5}})", "the host key of \"192.168.1.1\" must be"},
      {R"({"diff_ignore": "/Device/UpTime"})", "\"diff_ignore\" must be a list of texts"},
      {R"({"diff_ignore": ["/a", 5]})", "\"diff_ignore\" must be a list of texts"},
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

TEST(Settings, DiffIgnoreIsAListOfPointers) {
  EXPECT_EQ(parse_settings(R"({"diff_ignore": ["/Device/UpTime", "/*/Stats"]})").diff_ignore,
            (std::vector<std::string>{"/Device/UpTime", "/*/Stats"}));
  EXPECT_TRUE(parse_settings(R"({"diff_ignore": []})").diff_ignore.empty());
  EXPECT_TRUE(parse_settings("{}").diff_ignore.empty());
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

// Every number of the file has exactly the range of its command-line option: each bound is
// taken, a step beyond it is refused naming the key and the range, and so are exponents no
// option would take (JSON cannot spell NaN or infinity, but it can spell 1e308).
TEST(Settings, NumbersHaveTheRangesOfTheirOptions) {
  struct Case {
    std::string key;
    std::string number;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"connect_timeout_s", "-0.001", false},
      {"connect_timeout_s", "0", true},
      {"connect_timeout_s", "86400", true},
      {"connect_timeout_s", "86400.001", false},
      {"answer_timeout_s", "-1e-9", false},
      {"answer_timeout_s", "0", true},
      {"answer_timeout_s", "86400", true},
      {"answer_timeout_s", "86401", false},
      {"answer_timeout_s", "9.3e9", false},
      {"answer_timeout_s", "1e300", false},
      {"pace_scale", "-0.5", false},
      {"pace_scale", "0", true},
      {"pace_scale", "100", true},
      {"pace_scale", "100.5", false},
      {"pace_scale", "1e308", false},
      {"pace_scale", "-1e308", false},
      {"oauth_wait_timeout_s", "0.5", false},
      {"oauth_wait_timeout_s", "1", true},
      {"oauth_wait_timeout_s", "86400", true},
      {"oauth_wait_timeout_s", "1e5", false},
  };
  for (const Case& c : cases) {
    const std::string text = "{\"" + c.key + "\": " + c.number + "}";
    const NumberRange* range = nullptr;
    for (const NumberRange& r : kNumberRanges) {
      if (r.key == c.key) range = &r;
    }
    ASSERT_NE(range, nullptr) << c.key;
    if (c.taken) {
      EXPECT_NO_THROW(parse_settings(text)) << text;
      // The option that stands for the setting takes what the file takes.
      EXPECT_TRUE(number_in_range(*range, c.number)) << c.number;
      continue;
    }
    EXPECT_FALSE(number_in_range(*range, c.number)) << c.number;
    try {
      parse_settings(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const SettingsError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("setting \"" + c.key + "\" must be " +
                                                 std::string(range->what) + ", not "))
          << text;
    }
  }
  EXPECT_EQ(parse_settings(R"({"answer_timeout_s": 86400, "pace_scale": 100})").pace_scale, 100);
  // Beyond a double: the text itself cannot be read, and says so (no crash).
  try {
    parse_settings(R"({"answer_timeout_s": 1e400})");
    ADD_FAILURE() << "1e400 was taken";
  } catch (const SettingsError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("settings file is not valid JSON: "));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("1e400"));
  }
}

// The parking-space URL goes into a command for the router's shell as it is written.
TEST(Settings, ParkingUrlIsAPlainHttpUrl) {
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"https://a.example/cwmp --CheckCert 0", "it holds a blank"},
      {"https://a.example/cwmp\tx", "it holds a control character"},
      {"https://a.example/cwmp\x7f", "it holds a control character"},
      {std::string("https://a.example/\0x", 20), "it holds a control character"},
      {"https://a.example/cwmp;reboot", "it holds the character ;"},
      {"https://a.example/$(id)", "it holds the character $"},
      {"https://{a,b}.example/cwmp", "it holds the character {"},
      {"https://a.example/`id`", "it holds the character `"},
      {"https://a.example/a|b", "it holds the character |"},
      {"https://a.example/a&b", "it holds the character &"},
      {"https://a.example/<x>", "it holds the character <"},
      {"https://a.example/a\\b", "it holds the character \\"},
      {"https://a.example/'x'", "it holds the character '"},
      {"https://a.example/\"x\"", "it holds the character \""},
      {"ftp://a.example/cwmp", "it is not an http:// or https:// URL"},
      {"a.example/cwmp", "it is not an http:// or https:// URL"},
      {"", "it is not an http:// or https:// URL"},
      {"https:/a.example", "it is not an http:// or https:// URL"},
      {"https://", "it names no host"},
      {"https:///cwmp", "it names no host"},
      {"https://user@/cwmp", "it names no host"},
      {"http://:7547/cwmp", "it names no host"},
      {"http://[]:7547/cwmp", "it names no host"},
      {"http://[2001:db8::1/cwmp", "its IPv6 address has no closing ]"},
      {"http://a.example:0/cwmp", "its port is not a number from 1 to 65535"},
      {"http://a.example:65536/cwmp", "its port is not a number from 1 to 65535"},
      {"http://a.example:/cwmp", "its port is not a number from 1 to 65535"},
      {"http://a.example:x/cwmp", "its port is not a number from 1 to 65535"},
  };
  for (const auto& [url, reason] : refused) {
    try {
      parse_settings(nlohmann::json{{"parking_space_acs_url", url}}.dump());
      ADD_FAILURE() << "accepted " << url;
    } catch (const SettingsError& e) {
      EXPECT_THAT(e.what(),
                  ::testing::HasSubstr("setting \"parking_space_acs_url\" is refused: " + reason +
                                       "; it must be an http:// or https:// URL"))
          << url;
    }
  }
  for (const std::string url :
       {"http://acs.isp.test", "https://acs.isp.test/cwmp", "HTTPS://ACS.isp.test:7547/cwmp?id=7",
        "http://[2001:db8::10]:7547/cwmp", "https://user@acs.isp.test/cwmp#x",
        "http://192.0.2.1/c*w?m[p]", "https://acs.isp.test:65535"}) {
    EXPECT_EQ(
        parse_settings(nlohmann::json{{"parking_space_acs_url", url}}.dump()).parking_space_acs_url,
        url);
  }
}

// A settings file is refused before it is parsed when it is larger than 1 MiB, or is not a
// regular file (a FIFO would hold the reader).
TEST(Settings, FileIsBoundedAndRegular) {
  const testing::ScratchDir dir;
  std::string padded = R"({"pace_scale": 1})";
  padded.resize(kMaxSettingsBytes, ' ');
  EXPECT_EQ(load_settings(dir.write("at-bound.json", padded)).pace_scale, 1);
  padded.push_back(' ');
  try {
    load_settings(dir.write("over.json", padded));
    ADD_FAILURE() << "a settings file over 1 MiB was read";
  } catch (const SettingsError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("over.json: it is larger than 1048576 bytes"));
  }
  // Not JSON at all past the bound: refused for its size, not for its text.
  std::string junk(std::size_t{100} << 20, 'x');
  try {
    load_settings(dir.write("huge.json", junk));
    ADD_FAILURE() << "a settings file of 100 MiB was read";
  } catch (const SettingsError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("it is larger than"));
  }
  ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  EXPECT_THROW(load_settings(dir / "fifo.json"), SettingsError);
  std::filesystem::create_directory(dir / "folder.json");
  EXPECT_THROW(load_settings(dir / "folder.json"), SettingsError);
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
