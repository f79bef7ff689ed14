// The Google consent driven by a real browser: Debian's Chromium, headless, opens the consent
// address, follows the fake consent page's redirect to the loopback server and shows the page it
// answers, while the sheet reader exchanges the code. Everything is on 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fake_google.h"
#include "headless_chromium.h"
#include "sheets/google_credentials.h"
#include "sheets/pkce.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using testing::FakeGoogle;
using testing::HeadlessChromium;
using testing::param;
using testing::read_file;
using testing::ScratchDir;
using namespace std::chrono;

std::string client_secrets_json() {
  return std::string(R"({"installed": {"client_id": ")") + FakeGoogle::kClientId +
         R"(", "project_id": "cpe", "auth_uri": "https://accounts.google.com/o/oauth2/auth",
           "token_uri": "https://oauth2.googleapis.com/token", "client_secret": ")" +
         FakeGoogle::kClientSecret + R"(", "redirect_uris": ["http://localhost"]}})";
}

TEST(ConsentInChromium, HeadlessChromiumCompletesTheConsentAndIsSentBackToTheTool) {
  ASSERT_EQ(::access(HeadlessChromium::kPath, X_OK), 0)
      << HeadlessChromium::kPath
      << " is missing: install Debian's package chromium (scripts/bootstrap.sh, run by "
         "`make test`, installs it)";

  FakeGoogle fake;
  ScratchDir dir;
  dir.write("credentials.json", client_secrets_json());
  HeadlessChromium chromium;
  std::vector<std::string> opened;
  std::vector<std::string> notices;

  GoogleAuthConfig config;
  config.auth_uri = fake.auth_uri();
  config.token_uri = fake.token_uri();
  config.token_path = dir / "token.json";
  config.credentials_path = dir / "credentials.json";
  config.consent_wait = seconds(30);
  config.tell_operator = [&](const std::string& line) { notices.push_back(line); };
  config.open_browser = [&](const std::string& url) {
    opened.push_back(url);
    chromium.open(url);
  };

  HttpClient http;
  StoredToken got;
  try {
    got = obtain_google_credentials(config, http);
  } catch (const std::exception& e) {
    FAIL() << e.what() << "\nChromium's output:\n" << chromium.log();
  }
  EXPECT_EQ(got.token, FakeGoogle::kConsentAccessToken);

  // Chromium ends by itself once it has shown the loopback server's page.
  ASSERT_TRUE(chromium.wait_for_exit(seconds(30)))
      << "Chromium did not exit within 30 s; its output:\n"
      << chromium.log();
  EXPECT_EQ(chromium.exit_code(), 0) << chromium.log();
  const std::string page = chromium.dom();
  // Only the consent's own state is answered with this page.
  EXPECT_NE(page.find("Sign-in received"), std::string::npos) << page;
  EXPECT_NE(page.find("go back to the CPE configurator"), std::string::npos) << page;

  // Chromium was sent to the consent address the operator was shown, and asked for it once.
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(opened[0]), std::string::npos) << notices[0];
  ASSERT_EQ(fake.consent_requests().size(), 1u);
  const auto consent = fake.consent_requests()[0].params;
  const std::string redirect_uri = param(consent, "redirect_uri");
  EXPECT_EQ(redirect_uri.rfind("http://127.0.0.1:", 0), 0u) << redirect_uri;

  // The code the loopback server received was exchanged with the verifier of the challenge.
  const auto exchanges = fake.token_requests();
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(param(exchanges[0].params, "grant_type"), "authorization_code");
  EXPECT_EQ(param(exchanges[0].params, "code"), FakeGoogle::kIssuedCode);
  EXPECT_EQ(param(exchanges[0].params, "redirect_uri"), redirect_uri);
  EXPECT_EQ(s256_code_challenge(param(exchanges[0].params, "code_verifier")),
            param(consent, "code_challenge"));

  const auto token_path = dir / "token.json";
  struct stat st {};
  ASSERT_EQ(::stat(token_path.c_str(), &st), 0) << "token.json was not written";
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const StoredToken stored = parse_stored_token(read_file(token_path));
  EXPECT_EQ(stored.token, FakeGoogle::kConsentAccessToken);
  EXPECT_EQ(stored.refresh_token, FakeGoogle::kConsentRefreshToken);
}

}  // namespace
}  // namespace cpe
