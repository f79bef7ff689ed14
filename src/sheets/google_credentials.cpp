#include "sheets/google_credentials.h"

#include <optional>

#include "files/atomic_write.h"
#include "files/regular_file.h"
#include "sheets/client_secrets.h"
#include "sheets/sheet_errors.h"

namespace cpe {
namespace {

// token.json holds a few hundred bytes.
constexpr std::size_t kMaxCredentialFileBytes = 1 << 20;

UtcTime now() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

std::optional<StoredToken> load_stored_token(const std::filesystem::path& path) {
  std::error_code ec;
  const bool present = std::filesystem::exists(path, ec);
  if (ec) throw GoogleAuthError("cannot look for " + path.string() + ": " + ec.message());
  if (!present) return std::nullopt;
  std::string text;
  try {
    text = read_regular_file(path, kMaxCredentialFileBytes);
  } catch (const FileReadError& e) {
    throw GoogleAuthError(std::string(e.what()) + "; delete it to sign in to Google again");
  }
  try {
    return parse_stored_token(text);
  } catch (const GoogleAuthError& e) {
    throw GoogleAuthError(path.string() + " cannot be read as stored Google credentials (" +
                          e.what() + "); delete it to sign in to Google again");
  }
}

void apply_grant(const TokenGrant& grant, StoredToken& token) {
  token.token = grant.access_token;
  if (!grant.refresh_token.empty()) token.refresh_token = grant.refresh_token;
  if (!grant.scopes.empty()) token.scopes = grant.scopes;
  token.expiry.reset();
  if (grant.expires_in) token.expiry = now() + *grant.expires_in;
}

void store(const GoogleAuthConfig& config, const StoredToken& token) {
  write_file_atomically(config.token_path, stored_token_json(token), FileAccess::owner_only);
}

}  // namespace

StoredToken obtain_google_credentials(const GoogleAuthConfig& config, HttpClient& http) {
  std::optional<StoredToken> stored = load_stored_token(config.token_path);
  if (stored && is_usable_at(*stored, now())) return *stored;

  if (stored && is_refreshable(*stored)) {
    StoredToken token = *stored;
    try {
      apply_grant(request_token(http, config.token_uri,
                                {{"grant_type", "refresh_token"},
                                 {"client_id", token.client_id},
                                 {"client_secret", token.client_secret},
                                 {"refresh_token", token.refresh_token}}),
                  token);
    } catch (const GoogleAuthError& e) {
      throw GoogleAuthError(std::string("cannot refresh the stored Google sign-in: ") + e.what() +
                            "; if the sign-in was revoked or has lapsed, delete " +
                            config.token_path.string() + " to sign in again");
    }
    token.token_uri = config.token_uri;
    store(config, token);
    return token;
  }

  const ClientSecrets client = load_client_secrets(config.credentials_path);
  ConsentOptions consent;
  consent.auth_uri = config.auth_uri;
  consent.token_uri = config.token_uri;
  consent.scopes = {kSheetsReadonlyScope};
  consent.wait = config.consent_wait;
  consent.tell_operator = config.tell_operator;
  consent.open_browser = config.open_browser;
  consent.stop_requested = config.stop_requested;
  StoredToken token;
  token.token_uri = config.token_uri;
  token.client_id = client.client_id;
  token.client_secret = client.client_secret;
  token.scopes = consent.scopes;
  apply_grant(run_installed_app_flow(client, consent, http), token);
  store(config, token);
  return token;
}

std::optional<std::string> google_credentials_problem(const GoogleAuthConfig& config) {
  std::error_code error;
  if (std::filesystem::exists(config.credentials_path, error) ||
      std::filesystem::exists(config.token_path, error)) {
    return std::nullopt;
  }
  std::string where;
  if (config.credentials_path.is_relative()) {
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error) where = " in " + here.string();
  }
  return "a Google sheet needs " + config.credentials_path.string() +
         " (the OAuth client description) or " + config.token_path.string() +
         " (stored credentials), and there is neither" + where;
}

}  // namespace cpe
