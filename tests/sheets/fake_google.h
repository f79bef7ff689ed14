// A stand-in for Google's services on 127.0.0.1, started inside a test: the Sheets API
// (values.get), the OAuth consent page (which redirects the "browser" back with a code) and the
// OAuth token endpoint (code exchange with PKCE check, refresh). It records what it was sent.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cpe::testing {

struct RecordedRequest {
  std::string method;
  std::string target;  // as sent, still percent-encoded
  std::string path;    // decoded by the server
  std::string authorization;
  std::multimap<std::string, std::string> params;  // query or form fields, decoded
};

struct CannedAnswer {
  int status = 200;
  std::string body;
};

class FakeGoogle {
 public:
  static constexpr char kClientId[] = "fake-client.apps.googleusercontent.com";
  static constexpr char kClientSecret[] = "client-secret-SHOULD-NOT-LEAK";
  static constexpr char kStoredRefreshToken[] = "refresh-token-SHOULD-NOT-LEAK";
  static constexpr char kRefreshedAccessToken[] = "access-from-refresh";
  static constexpr char kConsentAccessToken[] = "access-from-consent";
  static constexpr char kConsentRefreshToken[] = "refresh-from-consent";
  static constexpr char kIssuedCode[] = "4/issued-code";

  FakeGoogle();
  ~FakeGoogle();
  FakeGoogle(const FakeGoogle&) = delete;
  FakeGoogle& operator=(const FakeGoogle&) = delete;

  std::string base_url() const;  // "http://127.0.0.1:<port>"
  std::string auth_uri() const { return base_url() + "/auth"; }
  std::string token_uri() const { return base_url() + "/token"; }

  // What values.get answers; by default 200 and an empty object.
  void set_sheets_answer(CannedAnswer answer);
  // The only access token the Sheets API accepts (401 otherwise); empty accepts any.
  void set_accepted_access_token(std::string token);
  // Makes the consent page send the browser back with ?error=... instead of a code.
  void set_consent_error(std::string error);
  // Makes the token endpoint refuse every request with this answer.
  void set_token_refusal(CannedAnswer answer);
  // Makes values.get never answer (until the fake is destroyed).
  void hang_sheets_requests();

  std::vector<RecordedRequest> sheets_requests() const;
  std::vector<RecordedRequest> consent_requests() const;
  std::vector<RecordedRequest> token_requests() const;

 private:
  void record(std::vector<RecordedRequest>& into, const httplib::Request& req);

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  CannedAnswer sheets_answer_{200, "{}"};
  std::string accepted_token_;
  std::string consent_error_;
  std::optional<CannedAnswer> token_refusal_;
  bool hang_sheets_ = false;
  bool stopping_ = false;
  std::condition_variable stopping_changed_;
  std::vector<RecordedRequest> sheets_requests_;
  std::vector<RecordedRequest> consent_requests_;
  std::vector<RecordedRequest> token_requests_;
};

// The value of `name` in `params`, or empty text.
std::string param(const std::multimap<std::string, std::string>& params, const std::string& name);

// Splits "http://host:port/path?query" into the origin and the rest.
std::pair<std::string, std::string> split_url(const std::string& url);

// Parses the query of `url`.
std::multimap<std::string, std::string> query_of(const std::string& url);

// A "browser" for the consent: it follows the consent URL to the fake's consent page, takes the
// redirect it answers with and GETs that address on the loopback server, as a real browser would.
struct FakeBrowser {
  // When set, the state in the redirect back to the loopback server is replaced by this.
  std::optional<std::string> forged_state;
  // When set, the redirect is first sent once with this wrong state, then as it should be.
  std::optional<std::string> wrong_state_first;
  // Do nothing at all (nobody completes the consent).
  bool idle = false;

  std::vector<std::string> opened_urls;
  std::vector<int> loopback_statuses;
  std::vector<std::string> loopback_pages;

  void open(const std::string& url);
};

}  // namespace cpe::testing
