#include "fake_google.h"

#include <gtest/gtest.h>

#include "sheets/pkce.h"
#include "sheets/url_encoding.h"

namespace cpe::testing {

FakeGoogle::FakeGoogle() {
  server_.Get(R"(/v4/spreadsheets/.*)", [this](const httplib::Request& req,
                                               httplib::Response& res) {
    std::unique_lock lock(mutex_);
    record(sheets_requests_, req);
    if (hang_sheets_) {
      stopping_changed_.wait(lock, [this] { return stopping_; });
      return;
    }
    if (!accepted_token_.empty() &&
        req.get_header_value("Authorization") != "Bearer " + accepted_token_) {
      res.status = 401;
      res.set_content(
          R"({"error": {"code": 401, "message": "Request had invalid authentication credentials.", "status": "UNAUTHENTICATED"}})",
          "application/json");
      return;
    }
    res.status = sheets_answer_.status;
    res.set_content(sheets_answer_.body, "application/json; charset=UTF-8");
  });

  server_.Get("/auth", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    record(consent_requests_, req);
    const std::string redirect = req.get_param_value("redirect_uri");
    std::string back = redirect + "?state=" + percent_encode(req.get_param_value("state"));
    if (consent_error_.empty()) {
      back += "&code=" + percent_encode(kIssuedCode) +
              "&scope=" + percent_encode(req.get_param_value("scope"));
    } else {
      back += "&error=" + percent_encode(consent_error_);
    }
    res.status = 302;
    res.set_header("Location", back);
  });

  server_.Post("/token", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    record(token_requests_, req);
    const auto refuse = [&](const std::string& why) {
      res.status = 400;
      res.set_content(R"({"error": "invalid_grant", "error_description": ")" + why + "\"}",
                      "application/json");
    };
    if (token_refusal_) {
      res.status = token_refusal_->status;
      res.set_content(token_refusal_->body, "application/json");
      return;
    }
    if (req.get_param_value("client_id") != kClientId ||
        req.get_param_value("client_secret") != kClientSecret) {
      res.status = 401;
      res.set_content(R"({"error": "invalid_client", "error_description": "Unauthorized"})",
                      "application/json");
      return;
    }
    const std::string grant = req.get_param_value("grant_type");
    if (grant == "refresh_token") {
      if (req.get_param_value("refresh_token") != kStoredRefreshToken) return refuse("Bad refresh");
      res.set_content(
          std::string(R"({"access_token": ")") + kRefreshedAccessToken +
              R"(", "expires_in": 3599, "scope": "https://www.googleapis.com/auth/spreadsheets.readonly", "token_type": "Bearer"})",
          "application/json");
      return;
    }
    if (grant == "authorization_code") {
      if (consent_requests_.empty()) return refuse("no consent was given");
      const RecordedRequest& consent = consent_requests_.back();
      if (req.get_param_value("code") != kIssuedCode) return refuse("wrong code");
      if (req.get_param_value("redirect_uri") != param(consent.params, "redirect_uri")) {
        return refuse("redirect_uri mismatch");
      }
      if (s256_code_challenge(req.get_param_value("code_verifier")) !=
          param(consent.params, "code_challenge")) {
        return refuse("code_verifier does not match the challenge");
      }
      res.set_content(
          std::string(R"({"access_token": ")") + kConsentAccessToken +
              R"(", "expires_in": 3599, "refresh_token": ")" + kConsentRefreshToken +
              R"(", "scope": "https://www.googleapis.com/auth/spreadsheets.readonly", "token_type": "Bearer"})",
          "application/json");
      return;
    }
    refuse("unsupported grant_type");
  });

  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the fake Google cannot bind 127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeGoogle::~FakeGoogle() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopping_changed_.notify_all();
  server_.stop();
  thread_.join();
}

std::string FakeGoogle::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeGoogle::set_sheets_answer(CannedAnswer answer) {
  std::lock_guard lock(mutex_);
  sheets_answer_ = std::move(answer);
}
void FakeGoogle::set_accepted_access_token(std::string token) {
  std::lock_guard lock(mutex_);
  accepted_token_ = std::move(token);
}
void FakeGoogle::set_consent_error(std::string error) {
  std::lock_guard lock(mutex_);
  consent_error_ = std::move(error);
}
void FakeGoogle::hang_sheets_requests() {
  std::lock_guard lock(mutex_);
  hang_sheets_ = true;
}
void FakeGoogle::set_token_refusal(CannedAnswer answer) {
  std::lock_guard lock(mutex_);
  token_refusal_ = std::move(answer);
}

std::vector<RecordedRequest> FakeGoogle::sheets_requests() const {
  std::lock_guard lock(mutex_);
  return sheets_requests_;
}
std::vector<RecordedRequest> FakeGoogle::consent_requests() const {
  std::lock_guard lock(mutex_);
  return consent_requests_;
}
std::vector<RecordedRequest> FakeGoogle::token_requests() const {
  std::lock_guard lock(mutex_);
  return token_requests_;
}

void FakeGoogle::record(std::vector<RecordedRequest>& into, const httplib::Request& req) {
  RecordedRequest r;
  r.method = req.method;
  r.target = req.target;
  r.path = req.path;
  r.authorization = req.get_header_value("Authorization");
  for (const auto& [name, value] : req.params) r.params.emplace(name, value);
  into.push_back(std::move(r));
}

std::string param(const std::multimap<std::string, std::string>& params, const std::string& name) {
  const auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

std::pair<std::string, std::string> split_url(const std::string& url) {
  const auto scheme_end = url.find("://");
  const auto path_start = url.find('/', scheme_end + 3);
  if (path_start == std::string::npos) return {url, "/"};
  return {url.substr(0, path_start), url.substr(path_start)};
}

std::multimap<std::string, std::string> query_of(const std::string& url) {
  std::multimap<std::string, std::string> out;
  const auto q = url.find('?');
  if (q == std::string::npos) return out;
  httplib::Params params;
  httplib::detail::parse_query_text(url.substr(q + 1), params);
  for (const auto& [name, value] : params) out.emplace(name, value);
  return out;
}

namespace {

std::string with_state(const std::string& url, const std::string& state) {
  const auto [origin, rest] = split_url(url);
  const auto q = rest.find('?');
  std::string out = origin + rest.substr(0, q) + "?state=" + percent_encode(state);
  for (const auto& [name, value] : query_of(url)) {
    if (name != "state") out += "&" + percent_encode(name) + "=" + percent_encode(value);
  }
  return out;
}

}  // namespace

void FakeBrowser::open(const std::string& url) {
  opened_urls.push_back(url);
  if (idle) return;
  const auto [consent_origin, consent_target] = split_url(url);
  httplib::Client consent_page(consent_origin);
  const auto consent = consent_page.Get(consent_target);
  ASSERT_TRUE(consent) << "the consent page did not answer";
  ASSERT_EQ(consent->status, 302);
  std::string back = consent->get_header_value("Location");
  ASSERT_EQ(back.rfind("http://127.0.0.1:", 0), 0u) << back;

  const auto visit = [&](const std::string& address) {
    const auto [origin, target] = split_url(address);
    httplib::Client loopback(origin);
    const auto page = loopback.Get(target);
    ASSERT_TRUE(page) << "the loopback server did not answer";
    loopback_statuses.push_back(page->status);
    loopback_pages.push_back(page->body);
  };
  if (wrong_state_first) visit(with_state(back, *wrong_state_first));
  if (forged_state) back = with_state(back, *forged_state);
  visit(back);
}

}  // namespace cpe::testing
