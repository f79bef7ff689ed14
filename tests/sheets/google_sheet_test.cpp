// Reading the grid from the Sheets API: against a fake of the API on 127.0.0.1.
#include "sheets/google_sheet.h"

#include <gtest/gtest.h>

#include "fake_google.h"
#include "sheets/sheet_errors.h"
#include "support/scratch_dir.h"
#include "support/time_margin.h"

namespace cpe {
namespace {

using testing::FakeGoogle;
using testing::ScratchDir;

constexpr char kValidToken[] = "ya29.valid-access-token";

// A GoogleSheet against `fake` with a stored token that is good for another hour.
GoogleSheetConfig config_for(const FakeGoogle& fake, const ScratchDir& dir) {
  GoogleSheetConfig config;
  config.sheets_api_root = fake.base_url();
  config.auth.auth_uri = fake.auth_uri();
  config.auth.token_uri = fake.token_uri();
  config.auth.token_path = dir / "token.json";
  config.auth.credentials_path = dir / "credentials.json";
  config.auth.open_browser = [](const std::string&) { FAIL() << "no consent expected"; };
  StoredToken token;
  token.token = kValidToken;
  token.refresh_token = FakeGoogle::kStoredRefreshToken;
  token.client_id = FakeGoogle::kClientId;
  token.client_secret = FakeGoogle::kClientSecret;
  token.expiry =
      std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()) +
      std::chrono::hours(1);
  dir.write("token.json", stored_token_json(token));
  return config;
}

class GoogleSheetRead : public ::testing::Test {
 protected:
  FakeGoogle fake_;
  ScratchDir dir_;
  GoogleSheet sheet_{config_for(fake_, dir_)};
};

TEST_F(GoogleSheetRead, OneValuesGetGivesTheGrid) {
  fake_.set_accepted_access_token(kValidToken);
  fake_.set_sheets_answer({200, R"({"range": "'cpe-config'!A1:G200", "majorDimension": "ROWS",
      "values": [["Broadband", "", "", "", "ETH"], [], ["a", "b", "c", "d", "TRUE", "WAN2"]]})"});
  sheet_.get_sheet_credentials();
  const Grid grid = sheet_.read_sheet_grid("1AbC-dEf_123", "cpe-config");
  EXPECT_EQ(grid,
            (Grid{{"Broadband", "", "", "", "ETH"}, {}, {"a", "b", "c", "d", "TRUE", "WAN2"}}));

  const auto requests = fake_.sheets_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/v4/spreadsheets/1AbC-dEf_123/values/cpe-config%21A1%3AG200")
      << "the range is page + !A1:G200 and there are no other parameters";
  EXPECT_EQ(requests[0].authorization, std::string("Bearer ") + kValidToken);
  EXPECT_TRUE(fake_.token_requests().empty());
}

TEST_F(GoogleSheetRead, DocumentIdAndPageCannotChangeThePath) {
  sheet_.get_sheet_credentials();
  sheet_.read_sheet_grid("../../x?alt=media#frag", "My page/2 ?&#");
  const auto requests = fake_.sheets_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target,
            "/v4/spreadsheets/%2E%2E%2F%2E%2E%2Fx%3Falt%3Dmedia%23frag/values/"
            "My%20page%2F2%20%3F%26%23%21A1%3AG200");
  EXPECT_TRUE(requests[0].params.empty()) << "nothing reached the query";
  EXPECT_EQ(requests[0].path,
            "/v4/spreadsheets/../../x?alt=media#frag/values/My page/2 ?&#!A1:G200")
      << "the server decodes exactly what was given";
}

TEST_F(GoogleSheetRead, PageWithoutValuesGivesAnEmptyGrid) {
  fake_.set_sheets_answer({200, R"({"range": "empty!A1:G200", "majorDimension": "ROWS"})"});
  EXPECT_EQ(sheet_.read_sheet_grid("doc", "empty"), Grid{});
}

TEST_F(GoogleSheetRead, ObtainsCredentialsWhenNotYetDone) {
  fake_.set_accepted_access_token(kValidToken);
  fake_.set_sheets_answer({200, R"({"values": [["x"]]})"});
  EXPECT_EQ(sheet_.read_sheet_grid("doc", "cpe-config"), (Grid{{"x"}}));
}

struct HttpErrorCase {
  int status;
  std::string google_status;
  std::string message;
};

void PrintTo(const HttpErrorCase& c, std::ostream* os) { *os << c.status; }

class GoogleSheetHttpErrors : public GoogleSheetRead,
                              public ::testing::WithParamInterface<HttpErrorCase> {};

TEST_P(GoogleSheetHttpErrors, NameTheStatusAndGooglesMessage) {
  const HttpErrorCase& c = GetParam();
  fake_.set_sheets_answer({c.status, R"({"error": {"code": )" + std::to_string(c.status) +
                                         R"(, "message": ")" + c.message + R"(", "status": ")" +
                                         c.google_status + R"("}})"});
  sheet_.get_sheet_credentials();
  try {
    sheet_.read_sheet_grid("doc", "nope");
    FAIL() << "HTTP " << c.status << " read as a grid";
  } catch (const SheetHttpError& e) {
    EXPECT_EQ(std::string(e.what()), "HTTP " + std::to_string(c.status) +
                                         " from the Google Sheets API (" + c.google_status +
                                         "): " + c.message);
    EXPECT_EQ(std::string(e.what()).find(kValidToken), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Google, GoogleSheetHttpErrors,
    ::testing::Values(
        HttpErrorCase{400, "INVALID_ARGUMENT", "Unable to parse range: nope!A1:G200"},
        HttpErrorCase{401, "UNAUTHENTICATED",
                      "Request had invalid authentication credentials. Expected OAuth 2 access "
                      "token, login cookie or other valid authentication credential."},
        HttpErrorCase{403, "PERMISSION_DENIED", "The caller does not have permission"},
        HttpErrorCase{404, "NOT_FOUND", "Requested entity was not found."},
        HttpErrorCase{429, "RESOURCE_EXHAUSTED",
                      "Quota exceeded for quota metric 'Read requests' and limit 'Read requests "
                      "per minute per user'"},
        HttpErrorCase{500, "INTERNAL", "Internal error encountered."}),
    [](const auto& info) { return std::to_string(info.param.status); });

TEST_F(GoogleSheetRead, ErrorAnswerThatIsNotJsonIsStillAnHttpError) {
  fake_.set_sheets_answer({502, "<html>\n<body><h1>502 Bad Gateway</h1>\n</body></html>"});
  try {
    sheet_.read_sheet_grid("doc", "cpe-config");
    FAIL() << "HTTP 502 read as a grid";
  } catch (const SheetHttpError& e) {
    EXPECT_EQ(std::string(e.what()),
              "HTTP 502 from the Google Sheets API, with an answer that is not JSON: "
              "<html> <body><h1>502 Bad Gateway</h1> </body></html>");
  }
}

TEST_F(GoogleSheetRead, RejectedTokenIsAnHttpErrorWithoutTheToken) {
  fake_.set_accepted_access_token("some-other-token");
  try {
    sheet_.read_sheet_grid("doc", "cpe-config");
    FAIL() << "a rejected token read as a grid";
  } catch (const SheetHttpError& e) {
    EXPECT_NE(std::string(e.what()).find("HTTP 401"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find(kValidToken), std::string::npos) << e.what();
  }
}

TEST_F(GoogleSheetRead, SuccessAnswerThatCannotBeReadIsNoHttpError) {
  for (const char* body : {"not json", R"({"values": "x"})", R"({"values": [["a"], "b"]})",
                           R"({"values": [[{"a": 1}]]})"}) {
    fake_.set_sheets_answer({200, body});
    EXPECT_THROW(sheet_.read_sheet_grid("doc", "cpe-config"), SheetSourceError) << body;
  }
}

TEST(GoogleSheet, NoServiceIsATransportErrorNotAnHttpError) {
  ScratchDir dir;
  std::string root;
  {
    FakeGoogle gone;
    root = gone.base_url();
  }
  GoogleSheetConfig config;
  {
    FakeGoogle fake;
    config = config_for(fake, dir);
  }
  config.sheets_api_root = root;
  config.timeouts.connect = std::chrono::seconds(2);
  GoogleSheet sheet(config);
  EXPECT_THROW(sheet.read_sheet_grid("doc", "cpe-config"), HttpTransportError);
}

TEST(ValuesGetUrl, ToleratesATrailingSlashOnTheRoot) {
  EXPECT_EQ(values_get_url("https://sheets.googleapis.com/", "d", "p"),
            "https://sheets.googleapis.com/v4/spreadsheets/d/values/p%21A1%3AG200");
}

// A stop request that turns true `after` the start; the time it did, for measuring.
class DelayedStop {
 public:
  explicit DelayedStop(std::chrono::milliseconds after)
      : at_(std::chrono::steady_clock::now() + after) {}
  bool operator()() const { return std::chrono::steady_clock::now() >= at_; }
  std::chrono::steady_clock::time_point at() const { return at_; }

 private:
  std::chrono::steady_clock::time_point at_;
};

// A stop request ends the waits for Google within a second: a values.get that gets no answer
// (the request time-out is a minute), and the sign-in's wait for the browser (five minutes).
TEST_F(GoogleSheetRead, AStopRequestEndsARequestThatGetsNoAnswer) {
  fake_.hang_sheets_requests();
  const DelayedStop stop(std::chrono::milliseconds(300));
  sheet_.watch_for_stop(stop);
  EXPECT_THROW(sheet_.read_sheet_grid("doc", "cpe-config"), RunCancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - stop.at(),
            testing::with_load_margin(std::chrono::seconds(1)));
  EXPECT_EQ(fake_.sheets_requests().size(), 1u) << "the request was under way";
}

TEST(GoogleSheetSignIn, AStopRequestEndsTheWaitForTheBrowser) {
  FakeGoogle fake;
  ScratchDir dir;
  GoogleSheetConfig config;
  config.sheets_api_root = fake.base_url();
  config.auth.auth_uri = fake.auth_uri();
  config.auth.token_uri = fake.token_uri();
  config.auth.token_path = dir / "token.json";
  config.auth.credentials_path = dir.write(
      "credentials.json", std::string(R"({"installed": {"client_id": ")") + FakeGoogle::kClientId +
                              R"(", "client_secret": ")" + FakeGoogle::kClientSecret + "\"}}");
  config.auth.open_browser = [](const std::string&) {};  // nobody signs in
  GoogleSheet sheet(config);
  const DelayedStop stop(std::chrono::milliseconds(300));
  sheet.watch_for_stop(stop);
  EXPECT_THROW(sheet.get_sheet_credentials(), RunCancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - stop.at(),
            testing::with_load_margin(std::chrono::seconds(1)));
  EXPECT_FALSE(std::filesystem::exists(dir / "token.json"));
}

}  // namespace
}  // namespace cpe
