// The loopback server of the Google sign-in against what another program on the machine can do
// to it: answer first with a forged or wrong request, or hold connections open without sending.
#include "sheets/loopback_redirect.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "sheets/url_encoding.h"
#include "support/time_margin.h"

namespace cpe {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kState[] = "the-consents-own-state";

int port_of(const LoopbackRedirectServer& server) {
  const std::string uri = server.redirect_uri();
  return std::stoi(uri.substr(uri.rfind(':') + 1));
}

// A TCP connection to the server that sends what it is told, when it is told.
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect to the loopback server");
    }
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  // True when the server closed the connection within `limit` (reading what it sent first).
  bool closed_within(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    char buffer[4096];
    while (Clock::now() < end) {
      pollfd fd{fd_, POLLIN, 0};
      if (::poll(&fd, 1, 50) <= 0) continue;
      if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
    }
    return false;
  }

 private:
  int fd_ = -1;
};

struct Visit {
  std::string name;
  std::string target;  // path and query
  int status;          // what the server answers
};

void PrintTo(const Visit& v, std::ostream* os) { *os << v.name; }

class LoopbackForgery : public ::testing::TestWithParam<Visit> {};

// None of these ends the wait; the right answer afterwards still does.
TEST_P(LoopbackForgery, IsAnsweredAndIgnored) {
  LoopbackRedirectServer server(kState);
  httplib::Client client("127.0.0.1", port_of(server));
  const auto forged = client.Get(GetParam().target);
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->status, GetParam().status);
  EXPECT_EQ(server.wait(100ms), std::nullopt);

  const auto right = client.Get("/?state=" + percent_encode(kState) + "&code=4%2Fgood-code");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 200);
  const auto outcome = server.wait(1s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->code, "4/good-code");
  EXPECT_EQ(outcome->error, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopbackForgery,
    ::testing::Values(Visit{"WrongStateWithError", "/?state=guessed&error=access_denied", 400},
                      Visit{"WrongStateWithCode", "/?state=guessed&code=4%2Fforged", 400},
                      Visit{"ErrorWithoutState", "/?error=access_denied", 400},
                      Visit{"CodeWithoutState", "/?code=4%2Fforged", 400},
                      Visit{"EmptyState", "/?state=&code=4%2Fforged", 400},
                      Visit{"StatePrefix", "/?state=the-consents-own&code=4%2Fforged", 400},
                      Visit{"RightStateOtherPath",
                            "/favicon.ico?state=the-consents-own-state&error=access_denied", 404},
                      Visit{"NoQuery", "/", 400}),
    [](const ::testing::TestParamInfo<Visit>& info) { return info.param.name; });

TEST(LoopbackRedirect, TheRightStateWithAnErrorEndsTheWaitWithIt) {
  LoopbackRedirectServer server(kState);
  httplib::Client client("127.0.0.1", port_of(server));
  const auto page = client.Get("/?state=" + percent_encode(kState) + "&error=access_denied");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 400);
  const auto outcome = server.wait(1s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->error, "access_denied");
}

TEST(LoopbackRedirect, OtherMethodsAreRefused) {
  LoopbackRedirectServer server(kState);
  httplib::Client client("127.0.0.1", port_of(server));
  const auto posted =
      client.Post("/?state=" + percent_encode(kState) + "&code=4%2Fx", "", "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 405);
  EXPECT_EQ(server.wait(100ms), std::nullopt);
}

// Slow clients (one byte now and then) neither keep the browser's answer from being served nor
// keep their connection for long.
TEST(LoopbackRedirect, SlowClientsDoNotHoldTheServer) {
  LoopbackRedirectServer server(kState);
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<RawClient>(port_of(server)));
    slow.back()->send("G");
  }
  const auto start = Clock::now();
  httplib::Client browser("127.0.0.1", port_of(server));
  browser.set_read_timeout(2, 0);
  const auto page = browser.Get("/?state=" + percent_encode(kState) + "&code=4%2Fgood");
  ASSERT_TRUE(page) << "the browser's request was not answered";
  EXPECT_EQ(page->status, 200);
  EXPECT_LT(Clock::now() - start, testing::with_load_margin(1s));
  ASSERT_TRUE(server.wait(1s).has_value());

  // The last slow client's connection is closed a few seconds after it was opened.
  EXPECT_TRUE(slow.back()->closed_within(5s));
}

TEST(FormDecode, ReadsAQueryAsABrowserSendsIt) {
  EXPECT_EQ(form_decode("state=a%2Fb&code=4%2F0Ab+c&scope=x%20y&empty=&flag&&bad=%zz%4"),
            (std::vector<std::pair<std::string, std::string>>{{"state", "a/b"},
                                                              {"code", "4/0Ab c"},
                                                              {"scope", "x y"},
                                                              {"empty", ""},
                                                              {"flag", ""},
                                                              {"bad", "%zz%4"}}));
}

}  // namespace
}  // namespace cpe
