// token.json: the user's Google credentials kept between runs, in the "authorized user" layout
// that Google's client libraries read and write, so a token stored by another tool works here
// and the other way round.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/utc_time.h"

namespace cpe {

struct StoredToken {
  std::string token;  // the access token; empty when there is none
  std::string refresh_token;
  std::string token_uri;
  std::string client_id;
  std::string client_secret;
  std::vector<std::string> scopes;
  std::optional<UtcTime> expiry;  // nothing: the access token carries no known end
};

// How long before its expiry an access token is no longer used: a request started with it must
// still be answered before it ends.
inline constexpr std::chrono::seconds kTokenExpiryMargin{120};

// Reads the text of token.json. Unknown members are ignored; "token", "refresh_token" and
// "expiry" may be missing or null. Throws GoogleAuthError with a reason that quotes nothing of
// the file (it holds secrets).
StoredToken parse_stored_token(std::string_view json_text);

// The text written to token.json (members token, refresh_token, token_uri, client_id,
// client_secret, scopes, expiry; expiry left out when unknown).
std::string stored_token_json(const StoredToken& token);

// The access token can be used at `now` without a refresh.
bool is_usable_at(const StoredToken& token, UtcTime now);

// The token can be refreshed: it holds a refresh token and the client it was issued to.
bool is_refreshable(const StoredToken& token);

}  // namespace cpe
