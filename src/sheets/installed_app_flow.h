// The OAuth 2.0 consent for installed applications: the operator's browser is sent to Google's
// consent page, the answer comes back to a loopback server, and the authorization code is
// exchanged at the token endpoint. Protected by a random `state` and by PKCE (S256).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "sheets/browser_opener.h"
#include "sheets/client_secrets.h"
#include "sheets/http_client.h"
#include "sheets/oauth_token_endpoint.h"

namespace cpe {

// Receives one line for the operator (the run shows it in the message pane).
using OperatorNotice = std::function<void(const std::string& line)>;

struct ConsentOptions {
  std::string auth_uri;
  std::string token_uri;
  std::vector<std::string> scopes;
  std::chrono::milliseconds wait{300'000};
  OperatorNotice tell_operator;
  UrlOpener open_browser;
  // Looked at while waiting for the browser; when it turns true the wait ends with RunCancelled.
  std::function<bool()> stop_requested;
};

// The consent page address: auth_uri with response_type=code, client_id, redirect_uri, scope,
// state, code_challenge, code_challenge_method=S256, access_type=offline and prompt=consent.
std::string consent_url(const std::string& auth_uri, const std::string& client_id,
                        const std::string& redirect_uri, const std::vector<std::string>& scopes,
                        const std::string& state, const std::string& code_challenge);

// Runs one consent. The operator is told the consent address (through tell_operator, before the
// browser is asked to open it, so it can be opened by hand) and the call returns once the
// answer has reached the loopback server and its code has been exchanged. Throws
// GoogleAuthError when the consent is declined, the wait runs out or the exchange is refused,
// RunCancelled within a second of a stop request.
TokenGrant run_installed_app_flow(const ClientSecrets& client, const ConsentOptions& options,
                                  HttpClient& http);

}  // namespace cpe
