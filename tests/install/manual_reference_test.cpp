// The reference sections of cpe-configure's manual page say what the code does: each
// settings.json key with its type, default and range as the settings reader takes them, the
// names a jobs file's password variable may have, and every field the reports hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_report.h"
#include "cli/jobs_file.h"
#include "settings/settings.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The roff of the section `title` (".SH TITLE" up to the next ".SH"), empty when it has none.
std::string section(const std::string& title) {
  const std::string page = read_text(std::string(CPE_MAN_DIR) + "/cpe-configure.1");
  const std::string heading =
      title.find(' ') == std::string::npos ? ".SH " + title + "\n" : ".SH \"" + title + "\"\n";
  const std::size_t from = page.find(heading);
  if (from == std::string::npos) return "";
  const std::size_t to = page.find("\n.SH ", from + heading.size());
  return page.substr(from + heading.size(),
                     to == std::string::npos ? std::string::npos : to - from - heading.size());
}

// Roff's escapes as the reader sees them.
std::string plain(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\\(dq)"), "\"");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  return text;
}

struct DocumentedKey {
  std::string type;                                // number, text, map of texts, list of texts
  std::string value;                               // the default as JSON
  std::optional<std::pair<double, double>> range;  // numbers
  std::vector<std::string> choices;                // texts of a fixed set
};

// `.BR key " (TYPE, default VALUE[, from LOW to HIGH][, one of "A" "B"])"` items of SETTINGS.
std::map<std::string, DocumentedKey> documented_settings() {
  std::map<std::string, DocumentedKey> keys;
  const std::regex item(
      R"re(^\.BR ([a-z_]+) " \((number|text|map of texts|list of texts), default (.*?)(, from ([0-9.]+) to ([0-9.]+))?(, one of (.*))?\)"$)re");
  std::istringstream lines(plain(section("SETTINGS")));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".BR ", 0) != 0) continue;
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, item)) << "an item not in the form: " << line;
    if (match.empty()) continue;
    DocumentedKey key{match[2], match[3], std::nullopt, {}};
    if (match[4].matched) key.range = {std::stod(match[5]), std::stod(match[6])};
    const std::string choices = match[8];
    const std::regex quoted("\"[^\"]*\"");
    for (auto it = std::sregex_iterator(choices.begin(), choices.end(), quoted);
         it != std::sregex_iterator(); ++it) {
      key.choices.push_back(it->str());
    }
    keys[match[1]] = key;
  }
  return keys;
}

Settings parsed(const std::string& key, const std::string& value) {
  return parse_settings("{\"" + key + "\": " + value + "}");
}

// The message parse_settings refuses `value` of `key` with, empty when it takes it.
std::string refusal(const std::string& key, const std::string& value) {
  try {
    parsed(key, value);
    return "";
  } catch (const SettingsError& e) {
    return e.what();
  }
}

std::string number_text(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

TEST(ManualReference, EverySettingsKeyWithTheTypeDefaultAndRangeTheReaderHas) {
  // Each key's value as read, to compare the documented default with the reader's own.
  const std::map<std::string, std::function<std::string(const Settings&)>> value_of = {
      {"parking_space_acs_url", [](const Settings& s) { return s.parking_space_acs_url; }},
      {"connect_timeout_s", [](const Settings& s) { return number_text(s.connect_timeout_s); }},
      {"answer_timeout_s", [](const Settings& s) { return number_text(s.answer_timeout_s); }},
      {"pace_scale", [](const Settings& s) { return number_text(s.pace_scale); }},
      {"oauth_wait_timeout_s",
       [](const Settings& s) { return number_text(s.oauth_wait_timeout_s); }},
      {"sheets_api_root", [](const Settings& s) { return s.sheets_api_root; }},
      {"oauth_auth_uri", [](const Settings& s) { return s.oauth_auth_uri; }},
      {"oauth_token_uri", [](const Settings& s) { return s.oauth_token_uri; }},
      {"transcript_dir", [](const Settings& s) { return s.transcript_dir; }},
      {"host_keys", [](const Settings& s) { return Json(s.host_keys).dump(); }},
      {"diff_ignore", [](const Settings& s) { return Json(s.diff_ignore).dump(); }},
      {"history_dir", [](const Settings& s) { return s.history_dir; }},
      {"history_remote", [](const Settings& s) { return s.history_remote; }},
      {"before_dump",
       [](const Settings& s) { return std::to_string(static_cast<int>(s.before_dump)); }},
  };
  const std::map<std::string, DocumentedKey> documented = documented_settings();
  std::set<std::string> names;
  for (const auto& [key, doc] : documented) names.insert(key);
  std::set<std::string> known;
  for (const auto& [key, read] : value_of) known.insert(key);
  EXPECT_EQ(names, known);

  // Of another type than documented: a JSON value of each other type.
  const std::map<std::string, std::string> wrong_type = {
      {"number", "\"10\""}, {"text", "10"}, {"map of texts", "[]"}, {"list of texts", "{}"}};
  const Settings defaults = parse_settings("{}");
  for (const auto& [key, doc] : documented) {
    SCOPED_TRACE(key);
    ASSERT_EQ(refusal(key, doc.value), "") << "the documented default is refused";
    ASSERT_TRUE(value_of.count(key));
    EXPECT_EQ(value_of.at(key)(parsed(key, doc.value)), value_of.at(key)(defaults))
        << "the documented default is not the reader's";
    EXPECT_THAT(refusal(key, wrong_type.at(doc.type)), HasSubstr("\"" + key + "\""));
    if (doc.type == "number") {
      ASSERT_TRUE(doc.range) << "a number without its range";
      const auto [low, high] = *doc.range;
      EXPECT_EQ(refusal(key, number_text(low)), "");
      EXPECT_EQ(refusal(key, number_text(high)), "");
      EXPECT_THAT(refusal(key, number_text(low - 0.5)), HasSubstr("\"" + key + "\""));
      EXPECT_THAT(refusal(key, number_text(high + 0.5)), HasSubstr("\"" + key + "\""));
    }
    for (const std::string& choice : doc.choices) EXPECT_EQ(refusal(key, choice), "") << choice;
    if (!doc.choices.empty()) {
      EXPECT_NE(refusal(key, "\"another\""), "");
    }
  }
}

TEST(ManualReference, ThePasswordVariableRuleNamesThePrefixesTheJobsFileTakes) {
  const std::string text = plain(section("PASSWORD VARIABLES"));
  std::vector<std::string> prefixes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, std::regex(R"(^\.B ([A-Z]+_)$)")))
      prefixes.push_back(match[1]);
  }
  EXPECT_THAT(prefixes, ::testing::ElementsAre("CPE_", "ROUTER_"));

  // A jobs file of one line whose password variable is `name`: the problems its check finds.
  const auto problems_with = [](const std::string& name) {
    const std::string jobs =
        "router,port,user,password variable,practice,device,sheet,page,save path,privileges\n"
        "127.0.0.1,22,root," +
        name + ",V4,AX7501,sheet.csv,,,\n";
    ProblemList problems(10);
    checked_jobs(jobs, problems, JobsFileChecks{});
    std::string said;
    for (const std::string& problem : problems.shown()) said += problem + "\n";
    return said;
  };
  for (const std::string& prefix : prefixes) {
    SCOPED_TRACE(prefix);
    EXPECT_THAT(problems_with(prefix + "SHOP_PW"), ::testing::Not(HasSubstr("may not hold")));
  }
  for (const std::string name : {"HOME", "PATH", "SHOP_PW", "CPEPW"}) {
    SCOPED_TRACE(name);
    const std::string said = problems_with(name);
    EXPECT_THAT(said, HasSubstr("may not hold a router password"));
    for (const std::string& prefix : prefixes) EXPECT_THAT(said, HasSubstr(prefix));
  }
}

// Every member name of `value`'s objects, nested ones included.
void collect_names(const Json& value, std::set<std::string>& names) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      names.insert(key);
      collect_names(member, names);
    }
  } else if (value.is_array()) {
    for (const Json& member : value) collect_names(member, names);
  }
}

TEST(ManualReference, EveryFieldOfTheReportsIsDescribed) {
  BatchResult job;
  job.job.line = 2;
  job.job.inputs.router_port = "22";
  job.report.result.outcome = RunOutcome::completed_with_problems;
  job.report.result.problem_list.push_back({"refused", "cfg wan edit", {}});
  job.earlier_attempts.push_back({RunOutcome::connect_failed, "no answer", 1.0, "t.log"});
  std::set<std::string> names;
  collect_names(Json::parse(batch_report_json({job}, {"2027-01-01T00:00:00Z", 1, 7})), names);
  collect_names(Json::parse(run_report_json(job, 7)), names);

  const std::string text = plain(section("REPORT FIELDS"));
  ASSERT_FALSE(text.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::regex_search(text, std::regex("(^|[^a-z_])" + name + "([^a-z_]|$)")))
        << "the report field " << name << " is not described";
  }
}

}  // namespace
}  // namespace cpe
