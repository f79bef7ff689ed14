#include "sheets/installed_app_flow.h"

#include <algorithm>
#include <cmath>

#include "ports/ports.h"
#include "sheets/loopback_redirect.h"
#include "sheets/pkce.h"
#include "sheets/sheet_errors.h"
#include "sheets/url_encoding.h"

namespace cpe {
namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

std::string seconds_text(std::chrono::milliseconds wait) {
  const double s = static_cast<double>(wait.count()) / 1000.0;
  return std::to_string(static_cast<long long>(std::ceil(s))) + " s";
}

// How often the wait for the browser looks whether the run was asked to stop.
constexpr std::chrono::milliseconds kStopCheck{100};

std::optional<RedirectOutcome> wait_for_consent(LoopbackRedirectServer& server,
                                                const ConsentOptions& options) {
  const auto end = std::chrono::steady_clock::now() + options.wait;
  while (true) {
    if (options.stop_requested && options.stop_requested()) throw RunCancelled();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds::zero()) return std::nullopt;
    if (auto outcome = server.wait(std::min(left, kStopCheck))) return outcome;
  }
}

}  // namespace

std::string consent_url(const std::string& auth_uri, const std::string& client_id,
                        const std::string& redirect_uri, const std::vector<std::string>& scopes,
                        const std::string& state, const std::string& code_challenge) {
  const std::string query = form_encode({
      {"response_type", "code"},
      {"client_id", client_id},
      {"redirect_uri", redirect_uri},
      {"scope", joined(scopes)},
      {"state", state},
      {"code_challenge", code_challenge},
      {"code_challenge_method", "S256"},
      {"access_type", "offline"},
      // Without it Google sends a refresh token only at the first consent of this client.
      {"prompt", "consent"},
  });
  return auth_uri + (auth_uri.find('?') == std::string::npos ? "?" : "&") + query;
}

TokenGrant run_installed_app_flow(const ClientSecrets& client, const ConsentOptions& options,
                                  HttpClient& http) {
  const std::string state = random_urlsafe_text(32);
  const std::string verifier = make_code_verifier();
  std::optional<RedirectOutcome> outcome;
  std::string redirect_uri;
  {
    LoopbackRedirectServer server(state);
    redirect_uri = server.redirect_uri();
    const std::string url = consent_url(options.auth_uri, client.client_id, redirect_uri,
                                        options.scopes, state, s256_code_challenge(verifier));
    if (options.tell_operator) {
      options.tell_operator(
          "Sign in to Google in your web browser to let the CPE configurator "
          "read the sheet. If no browser opens, open this address: " +
          url);
    }
    if (options.open_browser) {
      try {
        options.open_browser(url);
      } catch (const std::exception& e) {
        if (options.tell_operator) {
          options.tell_operator(std::string("The web browser could not be opened (") + e.what() +
                                "): open the address above by hand.");
        }
      }
    }
    outcome = wait_for_consent(server, options);
  }
  if (!outcome) {
    throw GoogleAuthError("no Google sign-in arrived within " + seconds_text(options.wait) +
                          ": the consent in the browser was not completed; run again to retry");
  }
  if (!outcome->error.empty()) {
    throw GoogleAuthError("the Google sign-in was not completed: " + outcome->error);
  }
  try {
    return request_token(http, options.token_uri,
                         {{"grant_type", "authorization_code"},
                          {"code", outcome->code},
                          {"client_id", client.client_id},
                          {"client_secret", client.client_secret},
                          {"redirect_uri", redirect_uri},
                          {"code_verifier", verifier}});
  } catch (const GoogleAuthError& e) {
    throw GoogleAuthError(std::string("the Google sign-in could not be completed: ") + e.what());
  }
}

}  // namespace cpe
