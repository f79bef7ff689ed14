// SshDevice against zyxel-emulator over 127.0.0.1: login, answers, the run's own commands, and
// the failures a technician meets (wrong password, nothing listening, a router that drops,
// hangs or garbles).
#include "ssh/ssh_device.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "emulator/router_emulator.h"
#include "support/emulator_process.h"
#include "support/host_key_files.h"
#include "support/http_port.h"
#include "support/silent_port.h"
#include "support/time_margin.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;
using cpe::testing::EmulatorProcess;
using cpe::testing::kEmulatorPassword;
using Clock = std::chrono::steady_clock;

const std::string kSuccess(kOperationSucceeded);

std::unique_ptr<SshDevice> connect_to(const EmulatorProcess& emulator, SshOptions options = {},
                                      const std::string& password = kEmulatorPassword) {
  return SshDevice::connect("127.0.0.1", emulator.port(), "root", password, options);
}

using testing::SilentPort;

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("cpe_ssh_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names the run reads from "cfg wan get": every tenth piece from the second on, without the
// heading.
std::vector<std::string> interface_names(const std::string& table) {
  static const std::regex kRuns("\\s{2,}");
  std::vector<std::string> pieces(std::sregex_token_iterator(table.begin(), table.end(), kRuns, -1),
                                  std::sregex_token_iterator());
  std::vector<std::string> names;
  for (std::size_t i = 1; i < pieces.size(); i += 10) names.push_back(pieces[i]);
  if (!names.empty() && names.front() == "Name") names.erase(names.begin());
  return names;
}

TEST(SshDeviceConnect, ReportsTheHostKeyFingerprintLikeOpenSsh) {
  EmulatorProcess emulator;
  const std::string first = connect_to(emulator)->host_key_fingerprint();
  EXPECT_TRUE(std::regex_match(first, std::regex("SHA256:[A-Za-z0-9+/]{43}"))) << first;
  EXPECT_EQ(connect_to(emulator)->host_key_fingerprint(), first) << "same server, same key";

  EmulatorProcess reset_router;  // a new process generates a new key
  EXPECT_NE(connect_to(reset_router)->host_key_fingerprint(), first);
}

// A technician who knows the router's key can insist on it; a router listed with another key is
// refused before the password goes out, and the error shows both keys.
TEST(SshDeviceConnect, APinnedHostKeyIsInsistedOn) {
  TempDir dir;
  const fs::path log = dir.path() / "requests.log";
  EmulatorProcess emulator({"--log", log.string()});
  const std::string actual = connect_to(emulator)->host_key_fingerprint();
  const std::string other = "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s";

  SshOptions pinned;
  pinned.host_keys = {{"127.0.0.1", actual}};
  EXPECT_EQ(connect_to(emulator, pinned)->exec("sys atcd"), kSuccess);

  SshOptions elsewhere;
  elsewhere.host_keys = {{"192.168.1.1", other}};
  EXPECT_EQ(connect_to(emulator, elsewhere)->host_key_fingerprint(), actual);

  SshOptions wrong;
  wrong.host_keys = {{"127.0.0.1", other}};
  try {
    connect_to(emulator, wrong);
    FAIL() << "a router with another key was logged in to";
  } catch (const HostKeyRefused& error) {
    // Its own kind: a batch does not try it again.
    EXPECT_EQ(error.failure(), ConnectFailure::host_key_refused);
    EXPECT_EQ(std::string(error.what()), "the router's host key is " + actual +
                                             ", not the one pinned for 127.0.0.1 (" + other +
                                             "); no password was sent");
  }
  EXPECT_EQ(read_file(log), "sys atcd\n") << "nothing was sent over the refused connection";
}

// The emulator stands for a router reset between connections: connection N presents the Nth key
// given, the later ones the last; each as ssh-keygen names it.
TEST(SshDeviceConnect, TheEmulatorPresentsTheKeysItIsGivenConnectionByConnection) {
  TempDir dir;
  const auto a = testing::make_host_key(dir.path() / "a");
  const auto b = testing::make_host_key(dir.path() / "b");
  ASSERT_NE(a.fingerprint, b.fingerprint);
  EmulatorProcess emulator({"--host-key", a.path.string(), "--host-key", b.path.string()});
  EXPECT_EQ(connect_to(emulator)->host_key_fingerprint(), a.fingerprint);
  EXPECT_EQ(connect_to(emulator)->host_key_fingerprint(), b.fingerprint);
  EXPECT_EQ(connect_to(emulator)->host_key_fingerprint(), b.fingerprint);
  EmulatorProcess one_key({"--host-key", a.path.string()});
  EXPECT_EQ(connect_to(one_key)->host_key_fingerprint(), a.fingerprint);
  EXPECT_EQ(connect_to(one_key)->host_key_fingerprint(), a.fingerprint);
}

// The key check of a batch job is asked between the key exchange and the login: what it refuses
// never gets the password, and the connection's own error text reaches the run.
TEST(SshDeviceConnect, TheHostKeyCheckComesBeforeThePassword) {
  TempDir dir;
  const auto key = testing::make_host_key(dir.path() / "key");
  const fs::path logins = dir.path() / "logins.log";
  EmulatorProcess emulator(
      {"--host-key", key.path.string(), "--login-log", logins.string(), "--drop-logins", "1"});
  std::vector<std::string> told;
  SshOptions options;
  options.check_host_key = [&told](const std::string& fingerprint) {
    told.push_back(fingerprint);
    if (told.size() == 2) throw HostKeyRefused("not this one");
  };
  // The first login is dropped by the router: a connect failure after the key was met.
  EXPECT_THROW(connect_to(emulator, options), ConnectError);
  EXPECT_EQ(read_file(logins), "root dropped\n");
  try {
    connect_to(emulator, options);
    FAIL() << "the check's refusal was not kept to";
  } catch (const HostKeyRefused& error) {
    EXPECT_STREQ(error.what(), "not this one");
  }
  EXPECT_EQ(read_file(logins), "root dropped\n") << "no password went out on the refused one";
  EXPECT_EQ(connect_to(emulator, options)->exec("sys atcd"), kSuccess);
  EXPECT_EQ(told, std::vector<std::string>(3, key.fingerprint));
  EXPECT_EQ(read_file(logins), "root dropped\nroot accepted\n");
}

// The connect function looks the router up first: a pin for 127.0.0.1 holds for every way of
// writing it, a name goes to the address found (here by a lookup of the test's own; only
// localhost is asked of the real name service), and a name that cannot be found is a connect
// failure before any connection.
TEST(SshConnect, OneRouterOneIdentity) {
  TempDir dir;
  const fs::path log = dir.path() / "requests.log";
  EmulatorProcess emulator({"--log", log.string()});
  const std::string other = "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s";
  std::vector<std::string> looked_up;
  SshOptions options;
  options.host_keys = {{"127.0.0.1", other}};
  options.lookup = [&looked_up](const std::string& name, double) {
    looked_up.push_back(name);
    if (name == "localhost") return system_address_lookup(name, 5);
    return name == "cpe.test" ? std::vector<std::string>{"::ffff:127.0.0.1"}
                              : std::vector<std::string>{};
  };
  const ConnectFn connect = make_ssh_connect(options);
  for (const std::string written :
       {"127.1", "127.0.0.01", "::ffff:127.0.0.1", "localhost", "cpe.test"}) {
    try {
      connect(written, emulator.port(), "root", kEmulatorPassword);
      ADD_FAILURE() << written << ": the pin for 127.0.0.1 did not hold";
    } catch (const ConnectError& error) {
      EXPECT_NE(std::string(error.what()).find("not the one pinned for 127.0.0.1"),
                std::string::npos)
          << written << ": " << error.what();
    }
  }
  EXPECT_EQ(looked_up, (std::vector<std::string>{"localhost", "cpe.test"}));

  options.host_keys.clear();
  const ConnectFn unpinned = make_ssh_connect(options);
  EXPECT_EQ(unpinned("cpe.test", emulator.port(), "root", kEmulatorPassword)->exec("sys atcd"),
            kSuccess);
  try {
    unpinned("nowhere.test", emulator.port(), "root", kEmulatorPassword);
    FAIL() << "connected to a name that was not found";
  } catch (const ConnectError& error) {
    EXPECT_STREQ(error.what(),
                 "cannot find the router nowhere.test: the name is not known to the name service");
  }
  EXPECT_EQ(read_file(log), "sys atcd\n");
}

TEST(SshDeviceConnect, WrongPasswordIsARefusedLoginThatNamesTheUserAndNotThePassword) {
  EmulatorProcess emulator;
  const std::string wrong = "wrong-password-9f3a";
  try {
    connect_to(emulator, {}, wrong);
    FAIL() << "login with a wrong password succeeded";
  } catch (const LoginRefused& error) {
    const std::string text = error.what();
    EXPECT_EQ(text, "the router refused the login of user root (wrong user or password).");
    EXPECT_EQ(text.find(wrong), std::string::npos) << text;
    EXPECT_EQ(text.find(kEmulatorPassword), std::string::npos) << text;
  }
}

// A loopback port whose queue of connections is full: a further connection gets no answer at
// all, like a router that is off.
class UnansweredPort {
 public:
  UnansweredPort() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 0);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = std::to_string(ntohs(address.sin_port));
    // One connection fills the queue; it is never accepted.
    filler_ = socket(AF_INET, SOCK_STREAM, 0);
    connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~UnansweredPort() {
    ::close(filler_);
    ::close(listener_);
  }
  UnansweredPort(const UnansweredPort&) = delete;
  UnansweredPort& operator=(const UnansweredPort&) = delete;
  const std::string& port() const { return port_; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  std::string port_;
};

// A port that is closed, one that serves a web page and one that never speaks: each says what the
// technician should check, with or without a stop to watch for.
TEST(SshDeviceConnect, AFailedConnectionSaysWhatToCheck) {
  std::string closed_port;
  {
    const SilentPort closed(false);
    closed_port = closed.port();
  }  // closed again: nothing listens there
  const testing::HttpPort web;
  const SilentPort silent(true);
  const UnansweredPort unanswered;
  struct Case {
    const char* name;
    std::string port;
    ConnectFailure failure;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"nothing listening", closed_port, ConnectFailure::nothing_listening,
       "nothing answers at 127.0.0.1 port " + closed_port +
           ": is the router on and its SSH port right?"},
      {"a web server", web.port(), ConnectFailure::not_ssh,
       "127.0.0.1 port " + web.port() + " does not answer as an SSH server: is the port right?"},
      {"takes the connection and never speaks", silent.port(), ConnectFailure::not_ssh,
       "127.0.0.1 port " + silent.port() + " does not answer as an SSH server: is the port right?"},
      {"no answer to the connection", unanswered.port(), ConnectFailure::no_answer,
       "127.0.0.1 port " + unanswered.port() +
           " did not answer within 0.5 s: is the router on and reachable?"},
  };
  for (const bool watching : {false, true}) {
    SshOptions options;
    options.connect_timeout_s = 0.5;
    if (watching) options.stop_requested = [] { return false; };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (watching ? ", watching for a stop" : ""));
      try {
        SshDevice::connect("127.0.0.1", c.port, "root", "x", options);
        ADD_FAILURE() << "connected";
      } catch (const ConnectError& error) {
        EXPECT_EQ(error.what(), c.text);
        EXPECT_EQ(error.failure(), c.failure);
      }
    }
  }
}

TEST(SshDeviceConnect, UnresolvableAddressIsAConnectError) {
  try {
    SshDevice::connect("no-such-router.invalid", "22", "root", "x", {});
    FAIL() << "connected to an unresolvable address";
  } catch (const ConnectError& error) {
    EXPECT_NE(std::string(error.what()).find("no-such-router.invalid"), std::string::npos)
        << error.what();
  }
}

TEST(SshDeviceConnect, AnEmptyAddressIsAConnectError) {
  EXPECT_THROW(SshDevice::connect("", "22", "root", "x", {}), ConnectError);
}

TEST(SshDeviceConnect, PortTextIsParsedStrictly) {
  for (const std::string port : {"", "abc", "0", "65536", "99999", "22a", " 22", "22 ", "-22",
                                 "+22", "2 2", "0x16", "123456"}) {
    try {
      SshDevice::connect("127.0.0.1", port, "root", "x", {});
      ADD_FAILURE() << "port \"" << port << "\" accepted";
    } catch (const ConnectError& error) {
      EXPECT_NE(std::string(error.what()).find("\"" + port + "\""), std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(parse_port("22"), 22);
  EXPECT_EQ(parse_port("022"), 22);
  EXPECT_EQ(parse_port("1"), 1);
  EXPECT_EQ(parse_port("65535"), 65535);
}

TEST(SshDeviceConnect, ARouterThatNeverSpeaksTimesOut) {
  const SilentPort silent(true);
  SshOptions options;
  options.connect_timeout_s = 0.5;
  const auto start = Clock::now();
  EXPECT_THROW(SshDevice::connect("127.0.0.1", silent.port(), "root", "x", options), ConnectError);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "the connect time-out was not used";
}

// Watching for a stop, the connection is made without blocking: the same time-out, logins and
// refusals, and a stop ends a connection that never gets an answer.
TEST(SshDeviceConnect, WatchingForAStopConnectsAndTimesOutAlike) {
  SshOptions options;
  options.stop_requested = [] { return false; };
  EmulatorProcess emulator;
  auto device = connect_to(emulator, options);
  EXPECT_EQ(device->exec("cfg firewall edit --Level High"), kSuccess);
  EXPECT_THROW(connect_to(emulator, options, "not-the-password"), ConnectError);

  const SilentPort silent(true);
  options.connect_timeout_s = 0.5;
  const auto start = Clock::now();
  try {
    SshDevice::connect("127.0.0.1", silent.port(), "root", "x", options);
    FAIL() << "connected to a port that never speaks";
  } catch (const ConnectError& error) {
    EXPECT_EQ(std::string(error.what()),
              "127.0.0.1 port " + silent.port() +
                  " does not answer as an SSH server: is the port right?");
  }
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(450));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST(SshDeviceConnect, AStopRequestEndsAConnectionThatNeverGetsAnAnswer) {
  const SilentPort silent(true);
  std::atomic<bool> stop{false};
  SshOptions options;
  options.connect_timeout_s = 60;
  options.stop_requested = [&stop] { return stop.load(); };
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  const auto start = Clock::now();
  EXPECT_THROW(SshDevice::connect("127.0.0.1", silent.port(), "root", "x", options), RunCancelled);
  const auto waited = Clock::now() - start;
  stopper.join();
  EXPECT_LT(waited, testing::with_load_margin(std::chrono::milliseconds(1300)))
      << "the stop was seen late";
}

TEST(SshDeviceExec, AnswersAreTheRoutersStandardOutput) {
  EmulatorProcess emulator({"--model", "AX7501"});
  auto device = connect_to(emulator);
  EXPECT_EQ(device->exec("cfg lan edit --Name Default --IPAddress 192.168.2.1"), kSuccess);
  EXPECT_EQ(device->exec("cfg wmm edit --Index 1 --UapsdEnable 1 "), kSuccess);
  const std::string refused = device->exec("cfg firewall edit --Level medium");
  EXPECT_TRUE(refused.starts_with("Operation failed: ")) << refused;
  EXPECT_NE(refused.find("--Level"), std::string::npos) << refused;
  EXPECT_EQ(interface_names(device->exec("cfg wan get")), std::vector<std::string>{"ETHWAN"});
  EXPECT_EQ(device->exec("cfg wan add --Name IPTV --Enable 1 --Type ETH --Mode IP_Routed "),
            kSuccess);
  EXPECT_EQ(interface_names(device->exec("cfg wan get")),
            (std::vector<std::string>{"ETHWAN", "IPTV"}));
}

TEST(SshDeviceExec, LongAnswersArriveWholeAndExact) {
  // The factory dump, as the in-process interpreter builds it, and a dump file of several
  // megabytes (many channel windows) served verbatim.
  EmulatorProcess factory({"--model", "WX5600"});
  EmulatorOptions wx;
  wx.model = &model_row(kZyxelWX5600);
  RouterEmulator reference(wx);
  EXPECT_EQ(connect_to(factory)->exec("zycli cfgdump romd"),
            reference.answer("zycli cfgdump romd"));

  TempDir dir;
  std::string big = "{\"Blob\": [";
  for (int i = 0; i < 200000; ++i) big += (i ? ",\"ä-" : "\"ä-") + std::to_string(i) + "\"";
  big += "]}";
  std::ofstream(dir.path() / "dump.json", std::ios::binary) << big;
  EmulatorProcess served({"--dump", (dir.path() / "dump.json").string()});
  EXPECT_EQ(connect_to(served)->exec("zycli cfgdump romd"), big);
}

TEST(SshDeviceExec, NukeSendsTheResetAndThenTheDetachedReboot) {
  TempDir dir;
  const fs::path log = dir.path() / "requests.log";
  EmulatorProcess emulator({"--log", log.string()});
  auto device = connect_to(emulator);
  ASSERT_EQ(device->exec("cfg wan add --Name VOIP --Enable 1 --Type ETH --Mode IP_Routed"),
            kSuccess);
  EXPECT_EQ(device->exec("sys atcd"), kSuccess);
  device->exec_detached("sys atcr reboot -f > /dev/null 2>&1 &");
  // The connection goes on after the detached request; the reset removed the interface.
  EXPECT_EQ(interface_names(device->exec("cfg wan get")),
            (std::vector<std::string>{"ETHWAN", "MGMT"}));
  device->close();
  EXPECT_EQ(read_file(log),
            "cfg wan add --Name VOIP --Enable 1 --Type ETH --Mode IP_Routed\n"
            "sys atcd\n"
            "sys atcr reboot -f > /dev/null 2>&1 &\n"
            "cfg wan get\n");
}

// A router that floods the channel of the detached reboot, which the run never reads: what it
// sends is read and dropped as the connection goes on (not left for the client to buffer), the
// connection serves every later request, and the whole flood passes through.
TEST(SshDeviceExec, AFloodOnTheDetachedRebootsChannelIsDroppedAsItComes) {
  constexpr long long kFlood = 8LL << 20;
  EmulatorProcess emulator({"--flood-on", "sys atcr", "--flood-bytes", std::to_string(kFlood)});
  auto device = connect_to(emulator);
  device->exec_detached("sys atcr reboot -f > /dev/null 2>&1 &");
  const auto give_up = Clock::now() + std::chrono::seconds(30);
  while (device->detached_bytes_dropped() < static_cast<std::size_t>(kFlood) &&
         Clock::now() < give_up) {
    ASSERT_EQ(device->exec("cfg wmm edit --Index 1 --UapsdEnable 1 "), kSuccess);
  }
  // Far more than the channel's window: without reading it, the router could not have sent it.
  EXPECT_EQ(device->detached_bytes_dropped(), static_cast<std::size_t>(kFlood));
  EXPECT_EQ(interface_names(device->exec("cfg wan get")),
            (std::vector<std::string>{"ETHWAN", "MGMT"}));
}

TEST(SshDeviceExec, TheLogHoldsExactlyWhatWasSent) {
  TempDir dir;
  const fs::path log = dir.path() / "requests.log";
  EmulatorProcess emulator({"--log", log.string()});
  const std::vector<std::string> commands = {
      "",
      "cfg wan add --Name ETHWAN2 --Enable 1 --Type ETH --Mode IP_Routed  --option43Enable 1 ",
      "cfg sip_sp edit --Index 1 --ProfName Büro SIP –1 --UserAgentPort 5060",
      "cfg sp_mgmt_srv edit --Index 8 --Enable 1 ",
      "zycli save_default save romd",
  };
  {
    auto device = connect_to(emulator);
    for (const std::string& command : commands) device->exec(command);
  }
  std::string expected;
  for (const std::string& command : commands) expected += command + "\n";
  EXPECT_EQ(read_file(log), expected);
}

TEST(SshDeviceExec, RomdAndRunningConfigurationSurviveAReconnect) {
  EmulatorProcess emulator;
  {
    auto device = connect_to(emulator);
    ASSERT_EQ(device->exec("cfg lan edit --Name Default --IPAddress 10.1.2.3"), kSuccess);
    ASSERT_EQ(device->exec("zycli save_default save romd"), kSuccess);
    ASSERT_EQ(device->exec("cfg wan delete MGMT"), kSuccess);
    device->close();
  }
  auto device = connect_to(emulator);
  const auto dump = nlohmann::ordered_json::parse(device->exec("zycli cfgdump romd"));
  EXPECT_EQ(dump["IP"]["Interface"][0]["IPAddress"], "10.1.2.3");
  EXPECT_EQ(interface_names(device->exec("cfg wan get")), std::vector<std::string>{"ETHWAN"});
}

TEST(SshDeviceFailure, ADroppedConnectionIsADeviceError) {
  EmulatorProcess emulator({"--drop-after", "2"});
  auto device = connect_to(emulator);
  EXPECT_EQ(device->exec("cfg firewall edit --Level High"), kSuccess);
  EXPECT_EQ(device->exec("cfg firewall edit --enableDos 1"), kSuccess);
  try {
    device->exec("cfg firewall edit --Level Low");
    FAIL() << "an answer came over a dropped connection";
  } catch (const DeviceError& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find("lost"), std::string::npos) << text;
    EXPECT_NE(text.find("cfg firewall edit --Level Low"), std::string::npos) << text;
  }
  EXPECT_THROW(device->exec("cfg wan get"), DeviceError) << "the connection is not reopened";
}

// A router that drops the first connection only: the loss is told apart from other failures (a
// batch tries the run again), and the next connection is served as usual.
TEST(SshDeviceFailure, ALostConnectionIsToldApartAndTheNextConnectionIsServed) {
  EmulatorProcess emulator({"--drop-after", "1", "--drop-connections", "1"});
  {
    auto device = connect_to(emulator);
    EXPECT_EQ(device->exec("cfg firewall edit --Level High"), kSuccess);
    EXPECT_THROW(device->exec("cfg firewall edit --Level Low"), ConnectionLost);
  }
  auto device = connect_to(emulator);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(device->exec("cfg firewall edit --Level High"), kSuccess);
}

// A stop request ends the wait for an answer that does not come, long before its time-out.
TEST(SshDeviceFailure, AStopRequestEndsTheWaitForAnAnswerWithinASecond) {
  EmulatorProcess emulator({"--hang-on", "cfg tr69"});
  std::atomic<bool> stop{false};
  SshOptions options;
  options.answer_timeout_s = 60;
  options.stop_requested = [&stop] { return stop.load(); };
  auto device = connect_to(emulator, options);
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  const auto start = Clock::now();
  EXPECT_THROW(device->exec("cfg tr69 edit --EnableCWMP 1"), RunCancelled);
  const auto waited = Clock::now() - start;
  stopper.join();
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, testing::with_load_margin(std::chrono::milliseconds(1300)))
      << "the stop was seen late";
}

TEST(SshDeviceFailure, NoAnswerWithinTheAnswerTimeOutIsADeviceError) {
  EmulatorProcess emulator({"--hang-on", "cfg tr69"});
  SshOptions options;
  options.answer_timeout_s = 0.5;
  auto device = connect_to(emulator, options);
  const std::string command = "cfg tr69 edit --EnableCWMP 1";
  const auto start = Clock::now();
  try {
    device->exec(command);
    FAIL() << "a hanging command answered";
  } catch (const DeviceError& error) {
    EXPECT_EQ(std::string(error.what()), "no answer from the router within 0.5 s to: " + command);
  }
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(450));
  EXPECT_LT(waited, std::chrono::seconds(5));
  // Only that command hung; the connection still serves the next one.
  EXPECT_EQ(device->exec("cfg firewall edit --Level High"), kSuccess);
}

TEST(SshDeviceFailure, AnAnswerThatIsNotUtf8IsADeviceErrorNamingTheCommand) {
  EmulatorProcess emulator({"--garble-on", "lanadv"});
  auto device = connect_to(emulator);
  const std::string command = "cfg lanadv edit --NATTEnable 0 --UPnPEnable 0";
  try {
    device->exec(command);
    FAIL() << "a garbled answer was accepted";
  } catch (const DeviceError& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find("UTF-8"), std::string::npos) << text;
    EXPECT_NE(text.find(command), std::string::npos) << text;
  }
  EXPECT_EQ(device->exec("cfg firewall edit --Level High"), kSuccess);
}

// The memory this process has taken at its peak, in kilobytes.
long peak_kilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct OversizedAnswer {
  std::string name;
  std::vector<std::string> emulator_args;
  std::string command;
  std::string error;  // empty: the answer is accepted whole
  std::size_t accepted_size = 0;
};

void PrintTo(const OversizedAnswer& c, std::ostream* os) { *os << c.name; }

class SshDeviceAnswerLimit : public ::testing::TestWithParam<OversizedAnswer> {};

TEST_P(SshDeviceAnswerLimit, AnAnswerPastItsLimitIsAbandonedWithAClearError) {
  const OversizedAnswer& c = GetParam();
  EmulatorProcess emulator(c.emulator_args);
  SshOptions options;
  options.answer_timeout_s = 30;
  const std::size_t limit = c.command == "zycli cfgdump romd" ? options.dump_answer_limit_bytes
                                                              : options.answer_limit_bytes;
  auto device = connect_to(emulator, options);
  const long before = peak_kilobytes();
  const auto start = Clock::now();
  if (c.error.empty()) {
    EXPECT_EQ(device->exec(c.command).size(), c.accepted_size);
    return;
  }
  try {
    device->exec(c.command);
    FAIL() << "an answer past the limit was taken";
  } catch (const DeviceError& error) {
    EXPECT_EQ(std::string(error.what()), c.error);
  }
  // Given up at the limit, not at the time-out, and without holding much more than the limit
  // (a growing text may briefly hold its old and its new buffer).
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  long allowed_kilobytes = static_cast<long>(2 * limit / 1024) + 32 * 1024;
#if defined(__SANITIZE_ADDRESS__)
  allowed_kilobytes *= 2;  // freed buffers stay in the sanitizer's quarantine for a while
#endif
  EXPECT_LT(peak_kilobytes() - before, allowed_kilobytes) << "kilobytes taken while reading";
}

const std::string kTwoMiB = std::to_string(2 << 20);

INSTANTIATE_TEST_SUITE_P(
    Cases, SshDeviceAnswerLimit,
    ::testing::Values(
        OversizedAnswer{"TwoMiBAnswer",
                        {"--flood-on", "cfg wan get", "--flood-bytes", kTwoMiB},
                        "cfg wan get",
                        "the router's answer to cfg wan get exceeded 1 MiB"},
        OversizedAnswer{"EndlessAnswer",
                        {"--flood-on", "cfg wan get"},
                        "cfg wan get",
                        "the router's answer to cfg wan get exceeded 1 MiB"},
        OversizedAnswer{"EndlessErrorOutput",
                        {"--flood-on", "cfg tr69", "--flood-stderr"},
                        "cfg tr69 edit --EnableCWMP 1",
                        "the router's error output to cfg tr69 edit --EnableCWMP 1 exceeded 1 MiB"},
        OversizedAnswer{"EndlessDump",
                        {"--flood-on", "zycli cfgdump romd"},
                        "zycli cfgdump romd",
                        "the router's answer to zycli cfgdump romd exceeded 256 MiB"},
        OversizedAnswer{"TwoMiBDumpIsWithinItsLimit",
                        {"--flood-on", "zycli cfgdump romd", "--flood-bytes", kTwoMiB},
                        "zycli cfgdump romd",
                        "",
                        std::size_t{2} << 20},
        OversizedAnswer{"OneMiBAnswerIsWithinTheLimit",
                        {"--flood-on", "cfg wan get", "--flood-bytes", std::to_string(1 << 20)},
                        "cfg wan get",
                        "",
                        std::size_t{1} << 20}),
    [](const ::testing::TestParamInfo<OversizedAnswer>& info) { return info.param.name; });

TEST(SshDeviceFailure, NothingIsSentAfterClose) {
  TempDir dir;
  const fs::path log = dir.path() / "requests.log";
  EmulatorProcess emulator({"--log", log.string()});
  auto device = connect_to(emulator);
  device->close();
  device->close();
  EXPECT_THROW(device->exec("cfg wan get"), DeviceError);
  EXPECT_THROW(device->exec_detached("sys atcd"), DeviceError);
  EXPECT_EQ(read_file(log), "");
}

TEST(SshDeviceFailure, TheEmulatorStopsCleanlyWithConnectionsOpen) {
  EmulatorProcess emulator({"--hang-on", "hang"});
  SshOptions options;
  options.answer_timeout_s = 0.2;
  auto device = connect_to(emulator, options);
  EXPECT_THROW(device->exec("hang"), DeviceError);
  EXPECT_EQ(emulator.stop(), 0);
  EXPECT_THROW(device->exec("cfg wan get"), DeviceError);
}

TEST(SshDeviceFactory, TheConnectFunctionUsesTheSettingsTimeOuts) {
  Settings settings;
  settings.connect_timeout_s = 3;
  settings.answer_timeout_s = 0.25;
  settings.host_keys = {{"10.0.0.1", "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"}};
  const SshOptions options = ssh_options_from(settings);
  EXPECT_EQ(options.connect_timeout_s, 3);
  EXPECT_EQ(options.answer_timeout_s, 0.25);
  EXPECT_EQ(options.host_keys, settings.host_keys);

  EmulatorProcess emulator({"--hang-on", "hang"});
  const ConnectFn connect = make_ssh_connect(options);
  auto device = connect("127.0.0.1", emulator.port(), "root", kEmulatorPassword);
  EXPECT_EQ(device->exec("sys atcd"), kSuccess);
  try {
    device->exec("hang");
    FAIL() << "no time-out";
  } catch (const DeviceError& error) {
    EXPECT_EQ(std::string(error.what()), "no answer from the router within 0.25 s to: hang");
  }
}

}  // namespace
}  // namespace cpe
