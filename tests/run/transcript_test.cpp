#include "run/transcript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/models.h"
#include "core/utf8.h"
#include "support/fake_ports.h"
#include "support/run_target_of.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Transcript, RecordsPaneLinesCommandsAndAnswersWithoutThePassword) {
  const fs::path dir = fs::temp_directory_path() / ("cpe_transcript_" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string password = "Pw-echoed-9";
  RunInputs inputs{.target = target_of(std::string(kBestPracticeV4), std::string(kZyxelAX7501)),
                   .router_address = "10.0.0.1/../x",
                   .router_port = "22",
                   .router_user = "root",
                   .router_password = password,
                   .sheet_address = "doc",
                   .sheet_page = "cpe-config"};
  testing::Events events;
  testing::FakeOperator op(events);
  testing::FakePacer pacer(events);
  testing::FakeSheet sheet(events);
  sheet.grid = Grid(200, Row{"", "", "", "", "true", ""});
  std::ostringstream console;
  fs::path written;
  {
    Transcript transcript(dir, inputs);
    written = transcript.path();
    ConnectFn connect = [&](const std::string&, const std::string&, const std::string&,
                            const std::string&) -> std::unique_ptr<Device> {
      auto device = std::make_unique<testing::FakeDevice>(events);
      // A device that echoes the password must not carry it into the transcript.
      device->answer = [password](const std::string& c) {
        if (c == "zycli cfgdump romd") return std::string("{}");
        return c == "sys atcd" ? "login " + password : testing::kSucceeded;
      };
      device->fingerprint = "SHA256:xyz";
      return device;
    };
    TranscriptOperator logged(op, transcript);
    RunPorts ports{with_transcript(connect, transcript), sheet, logged, pacer, console};
    ASSERT_EQ(do_the_dance(inputs, ports).outcome, RunOutcome::completed);
  }
  EXPECT_EQ(written.parent_path(), dir) << "the address cannot steer the file elsewhere";
  const std::string text = read(written);
  EXPECT_THAT(text, HasSubstr("router  | 10.0.0.1/../x port 22 user root"));
  EXPECT_THAT(text, HasSubstr("connected, host key SHA256:xyz"));
  EXPECT_THAT(
      text,
      HasSubstr(">       | cfg firewall edit --enableDos 1\n<       | Operation succeeded\n"));
  EXPECT_THAT(text, HasSubstr(">&      | sys atcr reboot -f > /dev/null 2>&1 &"));
  EXPECT_THAT(text, HasSubstr("log     | ***** ***** ***** Setting up ACS: ***** ***** ***** "));
  EXPECT_THAT(
      text,
      HasSubstr("message | Successfully finished with ZyCLI \n        |  SSH Connection Closed"));
  EXPECT_THAT(text, HasSubstr("login ********"));
  EXPECT_THAT(text, Not(HasSubstr(password)));
  fs::remove_all(dir);
}

TEST(Transcript, KeepsOnlyTheSizeOfTheDumpWhichHoldsTheRoutersSecrets) {
  const fs::path dir =
      fs::temp_directory_path() / ("cpe_transcript_dump_" + std::to_string(getpid()));
  fs::remove_all(dir);
  RunInputs inputs;
  inputs.router_address = "10.0.0.1";
  inputs.router_password = "ssh-pw";
  const std::string dump =
      R"({"WiFi":{"AccessPoint":[{"Security":{"PreSharedKey":"wifi-key-77"}}]},)"
      R"("X_ZYXEL_LoginCfg":{"LogGp":[{"Account":[{"Password":"supervisor-pw-77"}]}]}})";
  fs::path written;
  {
    Transcript transcript(dir, inputs);
    written = transcript.path();
    testing::Events events;
    auto router = std::make_unique<testing::FakeDevice>(events);
    router->answer = [&](const std::string& c) {
      return c == "zycli cfgdump romd" ? dump : testing::kSucceeded;
    };
    TranscriptDevice device(std::move(router), transcript);
    EXPECT_EQ(device.exec("cfg wan get"), testing::kSucceeded);
    EXPECT_EQ(device.exec("zycli cfgdump romd"), dump) << "the run still gets the whole dump";
  }
  const std::string text = read(written);
  EXPECT_THAT(text, HasSubstr(">       | cfg wan get\n<       | Operation succeeded\n"));
  EXPECT_THAT(text, HasSubstr(">       | zycli cfgdump romd\n#       | answer of " +
                              std::to_string(dump.size()) + " bytes not kept"));
  EXPECT_THAT(text, Not(HasSubstr("wifi-key-77")));
  EXPECT_THAT(text, Not(HasSubstr("supervisor-pw-77")));
  fs::remove_all(dir);
}

// A fresh folder per test, removed afterwards.
class TranscriptFolder : public ::testing::Test {
 protected:
  TranscriptFolder() {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~TranscriptFolder() override { fs::remove_all(root); }

  static RunInputs router(const std::string& password = "pw") {
    RunInputs inputs;
    inputs.router_address = "192.168.1.1";
    inputs.router_port = "22";
    inputs.router_user = "root";
    inputs.router_password = password;
    return inputs;
  }

  // A parameterised test's name holds a "/": flattened, so the whole folder is removed.
  static std::string flat(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
  }
  const fs::path root = fs::temp_directory_path() /
                        ("cpe_transcripts_" + std::to_string(getpid()) + "_" +
                         flat(::testing::UnitTest::GetInstance()->current_test_info()->name()));
};

fs::perms permissions(const fs::path& p) { return fs::symlink_status(p).permissions(); }

TEST_F(TranscriptFolder, IsReadableByItsOwnerOnly) {
  const fs::path dir = root / "new" / "transcripts";
  fs::path written;
  {
    Transcript transcript(dir, router());
    written = transcript.path();
  }
  EXPECT_EQ(permissions(root / "new"), fs::perms::owner_all);
  EXPECT_EQ(permissions(dir), fs::perms::owner_all);
  EXPECT_EQ(permissions(written), fs::perms::owner_read | fs::perms::owner_write);

  // A folder that was there keeps its mode (it may be shared); the file is private all the same.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const mode_t old_mask = ::umask(0);
  Transcript in_shared(root, router());
  ::umask(old_mask);
  EXPECT_EQ(permissions(in_shared.path()), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(permissions(root), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
}

TEST_F(TranscriptFolder, ANameThatIsTakenIsNeverOpened) {
  // Whatever stands at the names a run would pick first (another run's transcript, a link to a
  // file elsewhere) stays as it is; the run takes the next free name.
  std::string first_name;
  {
    Transcript probe(root, router());
    first_name = probe.path().filename().string();
  }
  const std::string stem = first_name.substr(0, first_name.size() - 4);
  fs::rename(root / first_name, root / "moved.txt");
  std::ofstream(root / "elsewhere.txt") << "not a transcript\n";
  std::ofstream(root / first_name) << "earlier run\n";
  fs::create_symlink(root / "elsewhere.txt", root / (stem + "-1.log"));
  Transcript transcript(root, router());
  const std::string name = transcript.path().filename().string();
  if (name.substr(0, 15) == first_name.substr(0, 15)) {  // the same second
    EXPECT_EQ(name, stem + "-2.log");
  }
  EXPECT_EQ(read(root / first_name), "earlier run\n");
  EXPECT_EQ(read(root / "elsewhere.txt"), "not a transcript\n");
}

TEST_F(TranscriptFolder, RunsStartedTogetherForOneRouterGetAFileEach) {
  constexpr int kRuns = 100;
  std::vector<fs::path> paths(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&, i] {
      Transcript transcript(root, router());
      transcript.note("run " + std::to_string(i));
      paths[static_cast<std::size_t>(i)] = transcript.path();
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<fs::path> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kRuns));
  for (int i = 0; i < kRuns; ++i) {
    const std::string text = read(paths[static_cast<std::size_t>(i)]);
    EXPECT_THAT(text, HasSubstr("| run " + std::to_string(i) + "\n"));
    EXPECT_EQ(text.find("| run "), text.rfind("| run ")) << "two runs wrote into one file";
  }
}

struct MaskCase {
  std::string name;
  std::string password;
  std::string line;      // written as a note
  std::string expected;  // what the transcript holds of it
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class TranscriptMasking : public TranscriptFolder,
                          public ::testing::WithParamInterface<MaskCase> {};

TEST_P(TranscriptMasking, MasksOnlyWhatCannotBeOrdinaryText) {
  const MaskCase& c = GetParam();
  fs::path written;
  {
    Transcript transcript(root, router(c.password));
    transcript.note(c.line);
    written = transcript.path();
  }
  const std::string text = read(written);
  EXPECT_THAT(text, HasSubstr("#       | " + c.expected + "\n"));
  EXPECT_THAT(text, HasSubstr("router  | 192.168.1.1 port 22 user root\n"));
  EXPECT_THAT(text, Not(HasSubstr("********\n#"))) << "the header was masked";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptMasking,
    ::testing::Values(
        MaskCase{"ShortPasswordGarblesNothing", "1",
                 "cfg wan edit --Name ETHWAN --VLANID 101 --VLANPriority 1 --sysGwEnable 1",
                 "cfg wan edit --Name ETHWAN --VLANID 101 --VLANPriority 1 --sysGwEnable 1"},
        MaskCase{"CommonWordPasswordGarblesNothing", "admin", "cfg mgmt_srv edit --Name admin",
                 "cfg mgmt_srv edit --Name admin"},
        MaskCase{"EchoedLongPasswordIsMasked", "Zy-7f3a91c2", "login Zy-7f3a91c2 accepted",
                 "login ******** accepted"},
        MaskCase{"LongPasswordInsideATokenIsMasked", "Zy-7f3a91c2", "user=rootZy-7f3a91c2;",
                 "user=root********;"},
        MaskCase{"EveryOccurrence", "Zy-7f3a91c2", "Zy-7f3a91c2 Zy-7f3a91c2", "******** ********"}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST_F(TranscriptFolder, TheSignInsAddressesAreLeftOut) {
  fs::path written;
  {
    Transcript transcript(root, router());
    transcript.sign_in_notice(
        "Sign in to Google in your web browser. If no browser opens, open this address: "
        "https://accounts.example/auth?state=S3cr3tState&code_challenge=Ch4ll&redirect_uri="
        "http%3A%2F%2F127.0.0.1%3A40123%2F then come back");
    transcript.sign_in_notice("Or this one: http://127.0.0.1:40123/?state=S3cr3tState");
    written = transcript.path();
  }
  const std::string text = read(written);
  EXPECT_THAT(text, HasSubstr("message | Sign in to Google in your web browser. If no browser "
                              "opens, open this address: (address not kept) then come back\n"));
  EXPECT_THAT(text, HasSubstr("message | Or this one: (address not kept)\n"));
  for (const std::string secret : {"S3cr3tState", "Ch4ll", "40123"}) {
    EXPECT_THAT(text, Not(HasSubstr(secret)));
  }
}

// Whether the file is what a viewer can show safely: valid UTF-8, and no control character but
// line feed and tab.
void expect_safe_to_view(const std::string& text) {
  EXPECT_EQ(first_invalid_utf8(text), std::nullopt);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
      ADD_FAILURE() << "control byte " << int{byte} << " at " << i;
      return;
    }
  }
}

// A hostile router's answer, banner and disconnect text: the file is written as the terminal
// shows them, so opening it cannot write the clipboard, switch screens or set the title.
TEST_F(TranscriptFolder, TextsFromOutsideAreWrittenEscaped) {
  fs::path written;
  {
    Transcript transcript(root, router());
    written = transcript.path();
    testing::Events events;
    auto inner = std::make_unique<testing::FakeDevice>(events);
    inner->answer = [](const std::string& c) -> std::string {
      if (c == "cfg wan get") throw std::runtime_error("connection lost: \xff\xfe\x1b[2J");
      return "\x1b]52;c;cm0gLXJmIH4=\x07\x1b[?1049h\x1b]0;owned\x07ok\r\nnext\rline\xc2\x9b"
             "2J \xe2\x80\xae"
             "cba \xf3\xa0\x80\x81 Caf\xc3\xa9\xc3";
    };
    TranscriptDevice device(std::move(inner), transcript);
    device.exec("cfg lan edit");
    EXPECT_THROW(device.exec("cfg wan get"), std::runtime_error);
    transcript.pane_line(Pane::message, "cell \x1b[31mred\x1b[0m \xef\xbb\xbf");
  }
  const std::string text = read(written);
  expect_safe_to_view(text);
  EXPECT_THAT(text, Not(HasSubstr("\x1b")));
  EXPECT_THAT(
      text,
      HasSubstr("<       | \\x1b]52;c;cm0gLXJmIH4=\\x07\\x1b[?1049h\\x1b]0;owned\\x07ok\n"
                "        | next\\x0dline\\u009b2J \\u202ecba \\udb40\\udc01 Caf\xc3\xa9\\xc3\n"));
  EXPECT_THAT(text, HasSubstr("request failed: connection lost: \\xff\\xfe\\x1b[2J\n"));
  EXPECT_THAT(text, HasSubstr("message | cell \\x1b[31mred\\x1b[0m \\ufeff\n"));
}

// Of each answer and pane line at most 64 KiB is kept, never cut inside a character or inside
// the password; requests and the end of the run are written all the same.
TEST_F(TranscriptFolder, EachTextKeepsAtMost64KiB) {
  const std::string password = "Zy-7f3a91c2";
  std::string flood;
  for (std::size_t i = 0; i < (std::size_t{1} << 20) / 2; ++i) flood += "x\n";
  // A two-byte character across the cut, and then the password across it.
  std::string across(65535, 'a');
  across += "\xc3\xa9" + std::string(1000, 'b');
  std::string hidden(65530, 'a');
  hidden += password + std::string(1000, 'b');
  fs::path written;
  {
    Transcript transcript(root, router(password));
    written = transcript.path();
    transcript.command("cfg lan edit");
    transcript.answer(flood);
    transcript.answer(across);
    transcript.answer(hidden);
    transcript.pane_line(Pane::message, "cfg lan edit" + flood);
    transcript.note("connection closed");
  }
  const std::string text = read(written);
  expect_safe_to_view(text);
  // 64 KiB of the flood is 32768 lines under the answer, then the line of what was not kept.
  const auto flood_at = text.find("<       | x\n");
  ASSERT_NE(flood_at, std::string::npos);
  const std::string flood_lines =
      text.substr(flood_at, text.find("bytes not kept]", flood_at) - flood_at);
  EXPECT_EQ(std::count(flood_lines.begin(), flood_lines.end(), '\n'), 32768);
  EXPECT_LT(text.size(), std::size_t{1} << 20) << "not the 1 MiB floods, twice, at 6 bytes a byte";
  EXPECT_THAT(text, HasSubstr("\n        | [" + std::to_string(flood.size() - 65536) +
                              " bytes not kept]\n"));
  EXPECT_THAT(text, HasSubstr("a\n        | [1002 bytes not kept]\n"));
  EXPECT_THAT(text, HasSubstr("a\n        | [" + std::to_string(password.size() + 1000) +
                              " bytes not kept]\n"));
  EXPECT_THAT(text, Not(HasSubstr("Zy-7f")));
  EXPECT_THAT(text, HasSubstr(">       | cfg lan edit\n"));
  EXPECT_THAT(text, HasSubstr("message | cfg lan editx\n"));
  EXPECT_THAT(text, ::testing::EndsWith("#       | connection closed\n"));
}

TEST(Transcript, UncreatableFolderIsAClearError) {
  RunInputs inputs;
  inputs.router_address = "r";
  EXPECT_THROW(Transcript("/proc/no-such-dir", inputs), std::runtime_error);
}

}  // namespace
}  // namespace cpe
