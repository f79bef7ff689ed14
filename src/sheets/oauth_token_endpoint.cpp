#include "sheets/oauth_token_endpoint.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "sheets/sheet_errors.h"
#include "sheets/url_encoding.h"

namespace cpe {
namespace {

using Json = nlohmann::json;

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
      grant.expires_in = std::chrono::seconds(it->get<long long>());
    } else if (it->is_string()) {
      try {
        grant.expires_in = std::chrono::seconds(std::stoll(it->get<std::string>()));
      } catch (const std::logic_error&) {  // stoll: not a number, or out of range
        throw GoogleAuthError(
            "the Google token endpoint sent an \"expires_in\" that is not a number");
      }
    }
  }
  std::istringstream scopes(text_or_empty(doc, "scope"));
  for (std::string scope; scopes >> scope;) grant.scopes.push_back(scope);
  return grant;
}

}  // namespace cpe
