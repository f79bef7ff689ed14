// The OAuth 2.0 token endpoint: exchanging a consent's authorization code, and refreshing an
// access token with a refresh token.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sheets/http_client.h"

namespace cpe {

// What the endpoint granted.
struct TokenGrant {
  std::string access_token;
  std::string refresh_token;  // empty when the endpoint sent none (a refresh usually does not)
  std::optional<std::chrono::seconds> expires_in;  // 0 s to 1 day, whatever the endpoint said
  std::vector<std::string> scopes;                 // empty when the endpoint did not say
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// POSTs `form` to `token_uri` and reads the grant. Throws GoogleAuthError naming the status and
// the endpoint's "error" / "error_description" when it refuses, or saying that the answer cannot
// be read; the text never holds the form's or the answer's secrets.
TokenGrant request_token(HttpClient& http, const std::string& token_uri, const FormFields& form);

}  // namespace cpe
