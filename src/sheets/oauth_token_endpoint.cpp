#include "sheets/oauth_token_endpoint.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "sheets/sheet_errors.h"
#include "sheets/url_encoding.h"

namespace cpe {
namespace {

using Json = nlohmann::json;

// Google's access tokens last an hour. A lifetime past a day is not believed (the expiry would
// overflow, or the token would be used long after it lapsed), nor one below zero.
constexpr std::chrono::seconds kLongestLifetime{86'400};

std::chrono::seconds clamped_lifetime(double seconds) {
  if (!(seconds > 0)) return std::chrono::seconds(0);
  if (seconds > static_cast<double>(kLongestLifetime.count())) return kLongestLifetime;
  return std::chrono::seconds(static_cast<long long>(seconds));
}

std::string text_or_empty(const Json& doc, const char* key) {
  const auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

TokenGrant request_token(HttpClient& http, const std::string& token_uri, const FormFields& form) {
  HttpAnswer answer;
  try {
    answer = http.post_form(token_uri, form_encode(form));
  } catch (const HttpTransportError& e) {
    throw GoogleAuthError(std::string("Google token endpoint: ") + e.what());
  }
  const Json doc = Json::parse(answer.body, nullptr, /*allow_exceptions=*/false);
  const bool ok = answer.status >= 200 && answer.status < 300;
  if (!ok) {
    std::string reason = "HTTP " + std::to_string(answer.status);
    if (doc.is_object()) {
      // Google answers {"error": "invalid_grant", "error_description": "..."}.
      const std::string error = text_or_empty(doc, "error");
      const std::string description = text_or_empty(doc, "error_description");
      if (!error.empty()) reason += ", " + error;
      if (!description.empty()) reason += ": " + description;
    } else {
      reason += ", with an answer that is not JSON";
    }
    throw GoogleAuthError("the Google token endpoint " + token_uri + " refused the request (" +
                          reason + ")");
  }
  if (!doc.is_object()) {
    throw GoogleAuthError("the answer of the Google token endpoint " + token_uri +
                          " is not a JSON object");
  }
  TokenGrant grant;
  grant.access_token = text_or_empty(doc, "access_token");
  if (grant.access_token.empty()) {
    throw GoogleAuthError("the answer of the Google token endpoint " + token_uri +
                          " holds no access token");
  }
  grant.refresh_token = text_or_empty(doc, "refresh_token");
  if (const auto it = doc.find("expires_in"); it != doc.end()) {
    if (it->is_number()) {
      grant.expires_in = clamped_lifetime(it->get<double>());
    } else if (it->is_string()) {
      const std::string text = it->get<std::string>();
      std::size_t used = 0;
      double seconds = 0;
      try {
        seconds = std::stod(text, &used);
      } catch (const std::out_of_range&) {
        seconds = text.find('-') == std::string::npos ? kLongestLifetime.count() : 0;
        used = text.size();
      } catch (const std::invalid_argument&) {
        used = 0;
      }
      if (used == 0 || used != text.size()) {
        throw GoogleAuthError(
            "the Google token endpoint sent an \"expires_in\" that is not a number");
      }
      grant.expires_in = clamped_lifetime(seconds);
    }
  }
  std::istringstream scopes(text_or_empty(doc, "scope"));
  for (std::string scope; scopes >> scope;) grant.scopes.push_back(scope);
  return grant;
}

}  // namespace cpe
