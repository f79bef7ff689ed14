// cpe-configure diff of two dump files as a technician runs it: the lines and the counts, the
// pointers left out, the JSON form, and the exit status that tells a script same, different or
// bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class DiffCommand : public ::testing::Test {
 protected:
  // `diff` with `arguments`, started in the scratch folder (its settings.json, when written, is
  // the one read).
  Outcome diff(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"env", "-C", scratch_.path().string(), CPE_CONFIGURE, "diff"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const fs::path err = scratch_ / "stderr.txt";
    const testing::RunResult run =
        testing::run_program(argv, {"XDG_CONFIG_HOME=" + (scratch_ / "config").string()},
                             std::chrono::seconds(30), err.string());
    return {run.exit_code, run.out, testing::read_file(err)};
  }

  // `diff before.json after.json` of these texts, with `options` after them.
  Outcome diff_texts(const std::string& before, const std::string& after,
                     const std::vector<std::string>& options = {}) const {
    scratch_.write("before.json", before);
    scratch_.write("after.json", after);
    std::vector<std::string> arguments{"before.json", "after.json"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return diff(arguments);
  }

  void write_settings(const std::string& text) const { scratch_.write("settings.json", text); }

  const testing::ScratchDir scratch_;
};

TEST_F(DiffCommand, OneLinePerDifferenceThenTheCounts) {
  struct Case {
    std::string name;
    std::string before;
    std::string after;
    std::vector<std::string> options;
    std::string out;
    int status;
  };
  const std::string router_before =
      R"({"DeviceInfo":{"UpTime":100,"SoftwareVersion":"V5.70"},
          "Hosts":{"Host":[{"IP":"192.168.1.2","Lease":10},{"IP":"192.168.1.3","Lease":20}]},
          "NAT":{"PortMapping":[{"ExternalPort":8080}]}})";
  const std::string router_after =
      R"({"DeviceInfo":{"UpTime":900,"SoftwareVersion":"V5.71"},
          "Hosts":{"Host":[{"IP":"192.168.1.2","Lease":55},{"IP":"192.168.1.4","Lease":60}]},
          "Firewall":{"Enable":true}})";
  const std::vector<Case> cases = {
      {"equal files",
       R"({"a":[1,{"b":null}],"c":"x"})",
       R"({"c":"x","a":[1,{"b":null}]})",
       {},
       "0 changed, 0 added, 0 removed\n",
       0},
      {"changed",
       R"({"a":1,"b":"x"})",
       R"({"a":2,"b":"y"})",
       {},
       "~ /a: 1 -> 2\n~ /b: \"x\" -> \"y\"\n2 changed, 0 added, 0 removed\n",
       1},
      {"added, whole",
       R"({"a":1})",
       R"({"a":1,"b":{"c":[1,2]}})",
       {},
       "+ /b: {\"c\":[1,2]}\n0 changed, 1 added, 0 removed\n",
       1},
      {"removed, whole",
       R"({"a":1,"b":{"c":true}})",
       R"({"a":1})",
       {},
       "- /b: {\"c\":true}\n0 changed, 0 added, 1 removed\n",
       1},
      {"another kind is a change",
       R"({"a":{"b":1}})",
       R"({"a":[1]})",
       {},
       "~ /a: {\"b\":1} -> [1]\n1 changed, 0 added, 0 removed\n",
       1},
      {"nested lists position by position",
       R"({"l":[[1,[2,3]],[4]]})",
       R"({"l":[[1,[2]],[5,6],7]})",
       {},
       "- /l/0/1/1: 3\n~ /l/1/0: 4 -> 5\n+ /l/1/1: 6\n+ /l/2: 7\n"
       "1 changed, 2 added, 1 removed\n",
       1},
      {"pointer escapes",
       R"({"a/b":{"~":1}})",
       R"({"a/b":{"~":2}})",
       {},
       "~ /a~1b/~0: 1 -> 2\n1 changed, 0 added, 0 removed\n",
       1},
      {"a router's dump",
       router_before,
       router_after,
       {},
       "~ /DeviceInfo/UpTime: 100 -> 900\n"
       "~ /DeviceInfo/SoftwareVersion: \"V5.70\" -> \"V5.71\"\n"
       "~ /Hosts/Host/0/Lease: 10 -> 55\n"
       "~ /Hosts/Host/1/IP: \"192.168.1.3\" -> \"192.168.1.4\"\n"
       "~ /Hosts/Host/1/Lease: 20 -> 60\n"
       "- /NAT: {\"PortMapping\":[{\"ExternalPort\":8080}]}\n"
       "+ /Firewall: {\"Enable\":true}\n"
       "5 changed, 1 added, 1 removed\n",
       1},
      {"ignore patterns",
       router_before,
       router_after,
       {"--ignore", "/DeviceInfo/UpTime", "--ignore", "/Hosts/Host/*/Lease", "--ignore=/NAT"},
       "~ /DeviceInfo/SoftwareVersion: \"V5.70\" -> \"V5.71\"\n"
       "~ /Hosts/Host/1/IP: \"192.168.1.3\" -> \"192.168.1.4\"\n"
       "+ /Firewall: {\"Enable\":true}\n"
       "2 changed, 1 added, 0 removed\n",
       1},
      {"a wildcard key",
       router_before,
       router_after,
       {"--ignore", "/*/UpTime"},
       "~ /DeviceInfo/SoftwareVersion: \"V5.70\" -> \"V5.71\"\n"
       "~ /Hosts/Host/0/Lease: 10 -> 55\n"
       "~ /Hosts/Host/1/IP: \"192.168.1.3\" -> \"192.168.1.4\"\n"
       "~ /Hosts/Host/1/Lease: 20 -> 60\n"
       "- /NAT: {\"PortMapping\":[{\"ExternalPort\":8080}]}\n"
       "+ /Firewall: {\"Enable\":true}\n"
       "4 changed, 1 added, 1 removed\n",
       1},
      {"everything that differs ignored",
       R"({"a":{"t":1},"b":{"t":2}})",
       R"({"a":{"t":3},"b":{"t":4}})",
       {"--ignore", "/*/t"},
       "0 changed, 0 added, 0 removed\n",
       0},
      {"an escaped pointer",
       R"({"a/b":1,"c":1})",
       R"({"a/b":2,"c":1})",
       {"--ignore", "/a~1b"},
       "0 changed, 0 added, 0 removed\n",
       0},
      {"a long value cut at 200 characters",
       R"({"a":1})",
       R"({"a":")" + std::string(300, 'x') + "\"}",
       {},
       "~ /a: 1 -> \"" + std::string(199, 'x') + "...\n1 changed, 0 added, 0 removed\n",
       1},
      {"a key that would drive the terminal",
       R"({"k\u001b[2J\nx":1})",
       R"({"k\u001b[2J\nx":2})",
       {},
       "~ /k\\x1b[2J\\x0ax: 1 -> 2\n1 changed, 0 added, 0 removed\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = diff_texts(c.before, c.after, c.options);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_F(DiffCommand, TheSettingsPointersAreLeftOutWithTheOptions) {
  const std::string before = R"({"a":{"UpTime":1,"x":1},"b":2,"c":3})";
  const std::string after = R"({"a":{"UpTime":2,"x":2},"b":3,"c":4})";
  write_settings(R"({"diff_ignore": ["/*/UpTime", "/b"]})");
  EXPECT_EQ(diff_texts(before, after).out,
            "~ /a/x: 1 -> 2\n~ /c: 3 -> 4\n2 changed, 0 added, 0 removed\n");
  EXPECT_EQ(diff_texts(before, after, {"--ignore", "/c"}).out,
            "~ /a/x: 1 -> 2\n1 changed, 0 added, 0 removed\n");
}

TEST_F(DiffCommand, EachIgnoreTakesOnePointerSoTheDumpsMayFollow) {
  scratch_.write("before.json", R"({"a":1,"b":1,"c":1})");
  scratch_.write("after.json", R"({"a":2,"b":2,"c":2})");
  const Outcome outcome = diff({"--ignore", "/a", "--ignore=/b", "before.json", "after.json"});
  EXPECT_EQ(outcome.out, "~ /c: 1 -> 2\n1 changed, 0 added, 0 removed\n");
  EXPECT_EQ(outcome.status, 1);
  // A second word after --ignore is a third dump, which diff does not take.
  EXPECT_EQ(diff({"before.json", "after.json", "--ignore", "/a", "/b"}).status, 2);
}

TEST_F(DiffCommand, JsonForm) {
  const Outcome outcome =
      diff_texts(R"({"a":1,"r":{"x":[1,2]},"l":[1,2],"s":"a\nb"})",
                 R"({"a":2.5,"l":[1],"n":{"k":null},"s":"ü"})", {"--format", "json"});
  EXPECT_EQ(outcome.status, 1);
  const json report = json::parse(outcome.out);
  const json expected = json::parse(R"({
    "differences": [
      {"op": "changed", "path": "/a", "old": 1, "new": 2.5},
      {"op": "removed", "path": "/r", "old": {"x": [1, 2]}},
      {"op": "removed", "path": "/l/1", "old": 2},
      {"op": "added", "path": "/n", "new": {"k": null}},
      {"op": "changed", "path": "/s", "old": "a\nb", "new": "ü"}
    ],
    "changed": 2, "added": 1, "removed": 2})");
  EXPECT_EQ(report, expected);
  // Values whole, not cut; a path with escapes.
  const std::string long_text(5000, 'y');
  const json whole = json::parse(
      diff_texts(R"({"a/b~":1})", R"({"a/b~":")" + long_text + "\"}", {"--format", "json"}).out);
  EXPECT_EQ(whole["differences"][0]["path"], "/a~1b~0");
  EXPECT_EQ(whole["differences"][0]["new"], long_text);

  const Outcome same = diff_texts(R"({"a":1})", R"({"a":1})", {"--format", "json"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "{\"differences\":[],\"changed\":0,\"added\":0,\"removed\":0}\n");
}

TEST_F(DiffCommand, BadInputIsRefusedWithExitStatus2) {
  scratch_.write("good.json", R"({"a":1})");
  scratch_.write("list.json", "[1,2]");
  scratch_.write("text.json", "\"a dump\"");
  scratch_.write("cut.json", R"({"a":)");
  scratch_.write("broken.json", "{\"a\":1,\n\"b\" 2}");
  scratch_.write("empty.json", "");
  scratch_.write("deep.json", std::string(600, '[') + std::string(600, ']'));
  fs::create_directories(scratch_ / "folder");
  struct Case {
    std::vector<std::string> arguments;
    std::string settings;  // settings.json; empty: none
    std::string message;
  };
  const std::string run_id = "20261224-101500-shop-laptop-1a2b3c4d";
  const std::vector<Case> cases = {
      {{"good.json", "missing.json"},
       "",
       "cpe-configure diff: cannot read missing.json: No such file or directory\n"},
      {{"folder", "good.json"}, "", "cpe-configure diff: cannot read folder: it is a folder\n"},
      {{"good.json", "list.json"},
       "",
       "cpe-configure diff: list.json is JSON but a list, not a dump (a dump is a map)\n"},
      {{"text.json", "good.json"},
       "",
       "cpe-configure diff: text.json is JSON but a text, not a dump (a dump is a map)\n"},
      {{"good.json", "cut.json"},
       "",
       "cpe-configure diff: cut.json is not JSON: it ends before the JSON is complete (5 "
       "bytes)\n"},
      {{"broken.json", "good.json"},
       "",
       "cpe-configure diff: broken.json is not JSON: it stops being JSON at line 2, column 5\n"},
      {{"good.json", "empty.json"}, "", "cpe-configure diff: empty.json is empty, not a dump\n"},
      {{"deep.json", "good.json"},
       "",
       "cpe-configure diff: deep.json is nested deeper than 512 levels\n"},
      {{"good.json", "good.json", "--ignore", "UpTime"},
       "",
       "cpe-configure diff: --ignore: the pointer \"UpTime\" does not begin with \"/\"; a JSON "
       "Pointer names a member as /Device/DeviceInfo/UpTime\n"},
      {{"good.json", "good.json", "--ignore", "/a~2"},
       "",
       "cpe-configure diff: --ignore: the pointer \"/a~2\" holds a \"~\" not followed by 0 or 1 "
       "(\"~0\" stands for \"~\", \"~1\" for \"/\")\n"},
      {{"good.json", "good.json"},
       R"({"diff_ignore": ["/ok", ""]})",
       "cpe-configure diff: setting \"diff_ignore\": the pointer \"\" names the whole dump; a "
       "pointer to leave out names a member, such as /Device/DeviceInfo/UpTime\n"},
      {{"good.json", "good.json"},
       R"({"diff_ignore": "/a"})",
       "setting \"diff_ignore\" must be a list of texts\n"},
      {{run_id},
       "",
       "cpe-configure diff: RUN-ID needs the history (set history_dir in "
       "settings.json)\n"},
      {{run_id, "20261225-093000-shop-laptop-0f0f0f0f"},
       "",
       "cpe-configure diff: RUN-ID needs the history (set history_dir in settings.json)\n"},
      {{"good.json", run_id},
       "",
       "cpe-configure diff: RUN-ID needs the history (set history_dir in settings.json)\n"},
      {{"good.json"},
       "",
       "cpe-configure diff: give two dump files, or the RUN-ID of a run to compare its dumps "
       "before and after\n"},
      {{"20261224-101500-x-1a2b3c4"},
       "",
       "cpe-configure diff: give two dump files, or the RUN-ID of a run to compare its dumps "
       "before and after\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.settings);
    fs::remove(scratch_ / "settings.json");
    if (!c.settings.empty()) write_settings(c.settings);
    const Outcome outcome = diff(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.err, HasSubstr(c.message));
  }
  // Neither file nor pointer nor format: the parser's refusal, exit 2 as well.
  EXPECT_EQ(diff({"good.json", "good.json", "--format", "yaml"}).status, 2);
  EXPECT_EQ(diff({}).status, 2);
  EXPECT_EQ(diff({"good.json", "good.json", "good.json"}).status, 2);
}

TEST_F(DiffCommand, AnArgumentThatNamesAFileIsAFileWhateverItLooksLike) {
  const std::string run_id = "20261224-101500-shop-1a2b3c4d";
  scratch_.write(run_id, R"({"a":1})");
  scratch_.write("other.json", R"({"a":2})");
  const Outcome outcome = diff({run_id, "other.json"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "~ /a: 1 -> 2\n1 changed, 0 added, 0 removed\n");
}

TEST(DiffHelp, ListsDiffsOwnExitRule) {
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{CPE_CONFIGURE, "--help"},
        std::vector<std::string>{CPE_CONFIGURE, "diff", "--help"}}) {
    SCOPED_TRACE(argv.size());
    const testing::RunResult help = testing::run_program(argv);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_THAT(help.out, HasSubstr("diff has a rule of its own:\n"
                                    "  0    the two dumps are the same (the ignored members left "
                                    "out)\n"
                                    "  1    they differ\n"
                                    "  2    bad input"));
  }
}

}  // namespace
}  // namespace cpe
