// get_sheet_credentials: stored token, refresh, and the whole browser consent, against fakes of
// Google's OAuth endpoints on 127.0.0.1 and a scripted "browser".
#include "sheets/google_credentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fake_google.h"
#include "sheets/client_secrets.h"
#include "sheets/google_sheet.h"
#include "sheets/oauth_token_endpoint.h"
#include "sheets/sheet_errors.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using testing::FakeBrowser;
using testing::FakeGoogle;
using testing::param;
using testing::read_file;
using testing::ScratchDir;
using namespace std::chrono;

UtcTime now() { return time_point_cast<microseconds>(system_clock::now()); }

std::string client_secrets_json() {
  return std::string(R"({"installed": {"client_id": ")") + FakeGoogle::kClientId +
         R"(", "project_id": "cpe", "auth_uri": "https://accounts.google.com/o/oauth2/auth",
           "token_uri": "https://oauth2.googleapis.com/token", "client_secret": ")" +
         FakeGoogle::kClientSecret + R"(", "redirect_uris": ["http://localhost"]}})";
}

StoredToken stored_token(std::optional<UtcTime> expiry) {
  StoredToken t;
  t.token = "ya29.stored-access";
  t.refresh_token = FakeGoogle::kStoredRefreshToken;
  t.token_uri = "https://oauth2.googleapis.com/token";
  t.client_id = FakeGoogle::kClientId;
  t.client_secret = FakeGoogle::kClientSecret;
  t.scopes = {kSheetsReadonlyScope};
  t.expiry = expiry;
  return t;
}

unsigned mode_of(const std::filesystem::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_mode & 0777;
}

class GoogleCredentials : public ::testing::Test {
 protected:
  GoogleAuthConfig config() {
    GoogleAuthConfig c;
    c.auth_uri = fake_.auth_uri();
    c.token_uri = fake_.token_uri();
    c.token_path = dir_ / "token.json";
    c.credentials_path = dir_ / "credentials.json";
    c.consent_wait = seconds(10);
    c.tell_operator = [this](const std::string& line) { notices_.push_back(line); };
    c.open_browser = [this](const std::string& url) { browser_.open(url); };
    return c;
  }
  StoredToken obtain() {
    HttpClient http;
    return obtain_google_credentials(config(), http);
  }
  std::string failure_of_obtain() {
    try {
      obtain();
    } catch (const std::exception& e) {
      return e.what();
    }
    ADD_FAILURE() << "credentials were obtained";
    return {};
  }
  void expect_no_secret_in(const std::string& text) {
    for (const char* secret : {FakeGoogle::kClientSecret, FakeGoogle::kStoredRefreshToken,
                               FakeGoogle::kConsentAccessToken, FakeGoogle::kConsentRefreshToken,
                               "ya29.stored-access"}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in: " << text;
    }
  }

  FakeGoogle fake_;
  ScratchDir dir_;
  FakeBrowser browser_;
  std::vector<std::string> notices_;
};

TEST_F(GoogleCredentials, ValidStoredTokenIsUsedAndNothingIsWritten) {
  const auto token_path =
      dir_.write("token.json", stored_token_json(stored_token(now() + hours(1))));
  const std::string before = read_file(token_path);
  const auto written = std::filesystem::last_write_time(token_path);

  EXPECT_EQ(obtain().token, "ya29.stored-access");
  EXPECT_EQ(read_file(token_path), before);
  EXPECT_EQ(std::filesystem::last_write_time(token_path), written);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file either";
  EXPECT_TRUE(fake_.token_requests().empty());
  EXPECT_TRUE(browser_.opened_urls.empty());
}

TEST_F(GoogleCredentials, TokenWrittenByGoogleLibrariesIsUsed) {
  // The layout and time stamp form of an operator's existing token.json.
  dir_.write("token.json", std::string(R"({"token": "ya29.python", "refresh_token": "1//r",
      "token_uri": "https://oauth2.googleapis.com/token", "client_id": "c", "client_secret": "s",
      "scopes": ["https://www.googleapis.com/auth/spreadsheets.readonly"],
      "universe_domain": "googleapis.com", "account": "", "expiry": ")") +
                               format_utc_timestamp(now() + hours(1)) + "\"}");
  EXPECT_EQ(obtain().token, "ya29.python");
  EXPECT_TRUE(fake_.token_requests().empty());
}

struct ExpiredToken {
  std::string name;
  std::string file;
};

void PrintTo(const ExpiredToken& t, std::ostream* os) { *os << t.name; }

class ExpiredTokens : public GoogleCredentials,
                      public ::testing::WithParamInterface<ExpiredToken> {};

TEST_P(ExpiredTokens, AreRefreshedAndTokenJsonIsRewrittenForTheOwnerOnly) {
  const auto token_path = dir_.write("token.json", GetParam().file);
  ::chmod(token_path.c_str(), 0644);

  const StoredToken got = obtain();
  EXPECT_EQ(got.token, FakeGoogle::kRefreshedAccessToken);

  const auto requests = fake_.token_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(param(requests[0].params, "grant_type"), "refresh_token");
  EXPECT_EQ(param(requests[0].params, "refresh_token"), FakeGoogle::kStoredRefreshToken);
  EXPECT_EQ(param(requests[0].params, "client_id"), FakeGoogle::kClientId);
  EXPECT_EQ(param(requests[0].params, "client_secret"), FakeGoogle::kClientSecret);
  EXPECT_TRUE(browser_.opened_urls.empty());

  const StoredToken stored = parse_stored_token(read_file(token_path));
  EXPECT_EQ(stored.token, FakeGoogle::kRefreshedAccessToken);
  EXPECT_EQ(stored.refresh_token, FakeGoogle::kStoredRefreshToken)
      << "a refresh answer without a refresh token keeps the old one";
  EXPECT_EQ(stored.client_id, FakeGoogle::kClientId);
  EXPECT_EQ(stored.client_secret, FakeGoogle::kClientSecret);
  ASSERT_TRUE(stored.expiry);
  EXPECT_GT(*stored.expiry, now() + minutes(55));
  EXPECT_EQ(mode_of(token_path), 0600u);

  // The rewritten file serves the next run without a request.
  obtain();
  EXPECT_EQ(fake_.token_requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Google, ExpiredTokens,
    ::testing::Values(
        ExpiredToken{"Expired", stored_token_json(stored_token(now() - hours(2)))},
        ExpiredToken{"InsideTheMargin", stored_token_json(stored_token(now() + seconds(20)))},
        ExpiredToken{"NoAccessTokenAndNoFraction",
                     std::string(R"({"token": null, "refresh_token": ")") +
                         FakeGoogle::kStoredRefreshToken + R"(", "client_id": ")" +
                         FakeGoogle::kClientId + R"(", "client_secret": ")" +
                         FakeGoogle::kClientSecret + R"(", "expiry": "2024-01-01T00:00:00"})"}),
    [](const auto& info) { return info.param.name; });

TEST_F(GoogleCredentials, RefusedRefreshIsAClearErrorAndKeepsTokenJson) {
  const auto token_path =
      dir_.write("token.json", stored_token_json(stored_token(now() - hours(2))));
  const std::string before = read_file(token_path);
  fake_.set_token_refusal(
      {400,
       R"({"error": "invalid_grant", "error_description": "Token has been expired or revoked."})"});
  const std::string error = failure_of_obtain();
  EXPECT_NE(error.find("invalid_grant: Token has been expired or revoked."), std::string::npos)
      << error;
  EXPECT_NE(error.find("delete " + token_path.string()), std::string::npos) << error;
  expect_no_secret_in(error);
  EXPECT_EQ(read_file(token_path), before);
  EXPECT_TRUE(browser_.opened_urls.empty());
}

TEST_F(GoogleCredentials, ConsentFlowRunsInTheBrowserAndStoresTheToken) {
  dir_.write("credentials.json", client_secrets_json());

  const StoredToken got = obtain();
  EXPECT_EQ(got.token, FakeGoogle::kConsentAccessToken);

  // The consent page was asked for offline, read-only access with PKCE and a state.
  ASSERT_EQ(fake_.consent_requests().size(), 1u);
  const auto consent = fake_.consent_requests()[0].params;
  EXPECT_EQ(param(consent, "response_type"), "code");
  EXPECT_EQ(param(consent, "client_id"), FakeGoogle::kClientId);
  EXPECT_EQ(param(consent, "scope"), kSheetsReadonlyScope);
  EXPECT_EQ(param(consent, "access_type"), "offline");
  EXPECT_EQ(param(consent, "code_challenge_method"), "S256");
  EXPECT_EQ(param(consent, "code_challenge").size(), 43u);
  EXPECT_GE(param(consent, "state").size(), 32u);
  const std::string redirect_uri = param(consent, "redirect_uri");
  EXPECT_EQ(redirect_uri.rfind("http://127.0.0.1:", 0), 0u) << redirect_uri;
  EXPECT_NE(redirect_uri, "http://127.0.0.1:0/");

  // The operator was shown the very address the browser was sent to.
  ASSERT_EQ(browser_.opened_urls.size(), 1u);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find(browser_.opened_urls[0]), std::string::npos) << notices_[0];
  EXPECT_EQ(browser_.opened_urls[0].rfind(fake_.auth_uri() + "?", 0), 0u);
  expect_no_secret_in(notices_[0]);

  // The loopback page sends the operator back to the tool.
  ASSERT_EQ(browser_.loopback_statuses, std::vector<int>{200});
  EXPECT_NE(browser_.loopback_pages[0].find("go back to the CPE configurator"), std::string::npos);

  // The code was exchanged with the verifier (the fake checks it against the challenge).
  const auto exchanges = fake_.token_requests();
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(param(exchanges[0].params, "grant_type"), "authorization_code");
  EXPECT_EQ(param(exchanges[0].params, "code"), FakeGoogle::kIssuedCode);
  EXPECT_EQ(param(exchanges[0].params, "redirect_uri"), redirect_uri);

  const auto token_path = dir_ / "token.json";
  EXPECT_EQ(mode_of(token_path), 0600u);
  const StoredToken stored = parse_stored_token(read_file(token_path));
  EXPECT_EQ(stored.token, FakeGoogle::kConsentAccessToken);
  EXPECT_EQ(stored.refresh_token, FakeGoogle::kConsentRefreshToken);
  EXPECT_EQ(stored.client_id, FakeGoogle::kClientId);
  EXPECT_EQ(stored.client_secret, FakeGoogle::kClientSecret);
  EXPECT_EQ(stored.token_uri, fake_.token_uri());
  EXPECT_EQ(stored.scopes, std::vector<std::string>{kSheetsReadonlyScope});

  // The next run needs no consent.
  obtain();
  EXPECT_EQ(browser_.opened_urls.size(), 1u);
  EXPECT_EQ(fake_.token_requests().size(), 1u);
}

TEST_F(GoogleCredentials, StoredTokenWithoutRefreshTokenLeadsToConsent) {
  dir_.write("credentials.json", client_secrets_json());
  StoredToken t = stored_token(now() - hours(1));
  t.refresh_token.clear();
  dir_.write("token.json", stored_token_json(t));
  EXPECT_EQ(obtain().token, FakeGoogle::kConsentAccessToken);
  EXPECT_EQ(browser_.opened_urls.size(), 1u);
}

TEST_F(GoogleCredentials, AnswerWithAnotherStateIsRejectedAndTheRightOneStillCounts) {
  dir_.write("credentials.json", client_secrets_json());
  browser_.wrong_state_first = "forged-state";
  EXPECT_EQ(obtain().token, FakeGoogle::kConsentAccessToken);
  EXPECT_EQ(browser_.loopback_statuses, (std::vector<int>{400, 200}));
  const auto exchanges = fake_.token_requests();
  ASSERT_EQ(exchanges.size(), 1u) << "the forged answer's code was never exchanged";
}

TEST_F(GoogleCredentials, OnlyAForgedStateEndsInTheTimeOut) {
  dir_.write("credentials.json", client_secrets_json());
  browser_.forged_state = "forged-state";
  GoogleAuthConfig c = config();
  c.consent_wait = milliseconds(300);
  HttpClient http;
  EXPECT_THROW(obtain_google_credentials(c, http), GoogleAuthError);
  EXPECT_EQ(browser_.loopback_statuses, std::vector<int>{400});
  EXPECT_TRUE(fake_.token_requests().empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "token.json"));
}

TEST_F(GoogleCredentials, WaitForTheConsentEndsWithAClearError) {
  dir_.write("credentials.json", client_secrets_json());
  browser_.idle = true;
  GoogleAuthConfig c = config();
  c.consent_wait = milliseconds(200);
  HttpClient http;
  try {
    obtain_google_credentials(c, http);
    FAIL() << "the wait did not end";
  } catch (const GoogleAuthError& e) {
    EXPECT_NE(std::string(e.what()).find("no Google sign-in arrived within 1 s"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(browser_.opened_urls.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "token.json"));
}

TEST_F(GoogleCredentials, DeclinedConsentIsAClearError) {
  dir_.write("credentials.json", client_secrets_json());
  fake_.set_consent_error("access_denied");
  const std::string error = failure_of_obtain();
  EXPECT_NE(error.find("access_denied"), std::string::npos) << error;
  EXPECT_TRUE(fake_.token_requests().empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "token.json"));
}

TEST_F(GoogleCredentials, BrowserThatCannotOpenLeavesTheShownAddress) {
  dir_.write("credentials.json", client_secrets_json());
  GoogleAuthConfig c = config();
  c.consent_wait = milliseconds(200);
  c.open_browser = [](const std::string&) { throw GoogleAuthError("xdg-open is missing"); };
  HttpClient http;
  EXPECT_THROW(obtain_google_credentials(c, http), GoogleAuthError);
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_NE(notices_[1].find("xdg-open is missing"), std::string::npos) << notices_[1];
}

TEST_F(GoogleCredentials, CorruptTokenJsonSaysToDeleteIt) {
  dir_.write("credentials.json", client_secrets_json());
  const auto token_path = dir_.write(
      "token.json", std::string(R"({"token": "ya29.stored-access", "refresh_token": ")") +
                        FakeGoogle::kStoredRefreshToken + "\", ");
  const std::string error = failure_of_obtain();
  EXPECT_NE(error.find(token_path.string() + " cannot be read as stored Google credentials"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("delete it"), std::string::npos) << error;
  expect_no_secret_in(error);
  EXPECT_TRUE(browser_.opened_urls.empty()) << "no consent behind the operator's back";
  EXPECT_TRUE(fake_.token_requests().empty());
}

// A FIFO (or anything else that is not a file) at the name of token.json or credentials.json
// would hold the run, with the router's connection open, until someone writes into it.
TEST_F(GoogleCredentials, SignInFilesThatAreNotRegularFilesAreRefusedAtOnce) {
  for (const std::string name : {"token.json", "credentials.json"}) {
    dir_.write("credentials.json", client_secrets_json());
    std::filesystem::remove(dir_ / name);
    ASSERT_EQ(::mkfifo((dir_ / name).c_str(), 0600), 0);
    const auto start = steady_clock::now();
    const std::string error = failure_of_obtain();
    EXPECT_LT(steady_clock::now() - start, seconds(2)) << name;
    EXPECT_NE(error.find("cannot read " + (dir_ / name).string() + ": it is not a regular file"),
              std::string::npos)
        << error;
    EXPECT_TRUE(browser_.opened_urls.empty());
    std::filesystem::remove(dir_ / name);
  }
}

struct Lifetime {
  std::string name;
  std::string expires_in;  // JSON text
  long long seconds;       // what the grant holds
};

void PrintTo(const Lifetime& c, std::ostream* os) { *os << c.name; }

class TokenLifetimes : public ::testing::TestWithParam<Lifetime> {};

TEST_P(TokenLifetimes, AreClampedToADay) {
  FakeGoogle fake;
  fake.set_token_refusal({200, R"({"access_token": "a", "token_type": "Bearer", "expires_in": )" +
                                   GetParam().expires_in + "}"});
  HttpClient http;
  const TokenGrant grant = request_token(http, fake.token_uri(), {{"grant_type", "refresh_token"}});
  ASSERT_TRUE(grant.expires_in.has_value());
  EXPECT_EQ(grant.expires_in->count(), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenLifetimes,
    ::testing::Values(Lifetime{"Google", "3599", 3599},
                      Lifetime{"LargestSigned", "9223372036854775807", 86400},
                      Lifetime{"LargestUnsigned", "18446744073709551615", 86400},
                      Lifetime{"HugeFloat", "1e300", 86400}, Lifetime{"Negative", "-5", 0},
                      Lifetime{"Text", "\"3599\"", 3599},
                      Lifetime{"HugeText", "\"92233720368547758070000\"", 86400},
                      Lifetime{"NegativeHugeText", "\"-1e999\"", 0}),
    [](const ::testing::TestParamInfo<Lifetime>& info) { return info.param.name; });

// A refresh that claims an endless lifetime stores an expiry within a day.
TEST_F(GoogleCredentials, AnEndlessLifetimeIsStoredAsADay) {
  dir_.write("token.json", stored_token_json(stored_token(now() - hours(1))));
  fake_.set_token_refusal(
      {200, R"({"access_token": "a", "token_type": "Bearer", "expires_in": 9223372036854775807})"});
  const StoredToken token = obtain();
  ASSERT_TRUE(token.expiry.has_value());
  EXPECT_GT(*token.expiry, now() + hours(23));
  EXPECT_LT(*token.expiry, now() + hours(25));
}

TEST_F(GoogleCredentials, MissingCredentialsJsonIsNamed) {
  const std::string error = failure_of_obtain();
  EXPECT_NE(error.find((dir_ / "credentials.json").string() + " not found"), std::string::npos)
      << error;
  EXPECT_TRUE(browser_.opened_urls.empty());
}

TEST_F(GoogleCredentials, MissingCredentialsJsonGivenRelativeNamesTheFolderSearched) {
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  std::string error;
  try {
    load_client_secrets("credentials.json");
  } catch (const GoogleAuthError& e) {
    error = e.what();
  }
  std::filesystem::current_path(saved);
  EXPECT_EQ(error.substr(0, error.find(':')), "credentials.json not found (looked for in " +
                                                  std::filesystem::canonical(dir_.path()).string() +
                                                  ")");
}

TEST_F(GoogleCredentials, RefusedCodeExchangeIsAClearErrorWithoutSecrets) {
  dir_.write("credentials.json", client_secrets_json());
  fake_.set_token_refusal(
      {400, R"({"error": "invalid_grant", "error_description": "Malformed auth code."})"});
  const std::string error = failure_of_obtain();
  EXPECT_NE(error.find("HTTP 400, invalid_grant: Malformed auth code."), std::string::npos)
      << error;
  expect_no_secret_in(error);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "token.json"));
}

// The whole adapter as the run uses it: credentials by consent, then the grid.
TEST(GoogleSheetEndToEnd, ConsentThenRead) {
  FakeGoogle fake;
  ScratchDir dir;
  dir.write("credentials.json", client_secrets_json());
  FakeBrowser browser;
  std::vector<std::string> pane;
  Settings settings;
  settings.sheets_api_root = fake.base_url();
  settings.oauth_auth_uri = fake.auth_uri();
  settings.oauth_token_uri = fake.token_uri();
  settings.oauth_wait_timeout_s = 5;
  // The settings folder holds the client description, and gets the stored token.
  settings.folder = dir.path();
  GoogleSheetConfig config =
      google_sheet_config(settings, [&](const std::string& line) { pane.push_back(line); });
  EXPECT_EQ(config.auth.consent_wait, seconds(5));
  config.auth.open_browser = [&](const std::string& url) { browser.open(url); };
  fake.set_accepted_access_token(FakeGoogle::kConsentAccessToken);
  fake.set_sheets_answer({200, R"({"values": [["A1"]]})"});

  GoogleSheet sheet(config);
  sheet.get_sheet_credentials();
  EXPECT_EQ(sheet.read_sheet_grid("doc", "cpe-config"), (Grid{{"A1"}}));
  EXPECT_EQ(pane.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "token.json"));
}

TEST(GoogleSheetConfig, SignInFilesLiveInTheSettingsFolder) {
  const std::vector<std::pair<std::filesystem::path, std::filesystem::path>> cases = {
      {"", ""},  // no folder given: the working directory
      {"/home/tech/.config/cpe-configurator", "/home/tech/.config/cpe-configurator"},
  };
  for (const auto& [folder, expected] : cases) {
    Settings settings;
    settings.folder = folder;
    const GoogleSheetConfig config = google_sheet_config(settings, {});
    EXPECT_EQ(config.auth.token_path, expected / "token.json");
    EXPECT_EQ(config.auth.credentials_path, expected / "credentials.json");
  }
}

}  // namespace
}  // namespace cpe
