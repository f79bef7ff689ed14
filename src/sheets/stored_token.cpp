#include "sheets/stored_token.h"

#include <nlohmann/json.hpp>

#include "core/json_object.h"
#include "sheets/sheet_errors.h"

namespace cpe {
namespace {

using Json = nlohmann::ordered_json;

std::string optional_text(const Json& doc, const char* key) {
  const auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return {};
  if (!it->is_string()) throw GoogleAuthError(std::string("member \"") + key + "\" is not a text");
  return it->get<std::string>();
}

}  // namespace

StoredToken parse_stored_token(std::string_view json_text) {
  Json doc;
  try {
    // The token's text must not be quoted: only the position of a fault is shown.
    doc = parse_json_object(json_text, JsonErrorDetail::position);
  } catch (const JsonObjectError& e) {
    throw GoogleAuthError(e.what());
  }

  StoredToken t;
  t.token = optional_text(doc, "token");
  t.refresh_token = optional_text(doc, "refresh_token");
  t.token_uri = optional_text(doc, "token_uri");
  t.client_id = optional_text(doc, "client_id");
  t.client_secret = optional_text(doc, "client_secret");
  if (const auto it = doc.find("scopes"); it != doc.end() && !it->is_null()) {
    if (!it->is_array()) throw GoogleAuthError("member \"scopes\" is not a list");
    for (const Json& scope : *it) {
      if (!scope.is_string()) throw GoogleAuthError("member \"scopes\" holds a non-text entry");
      t.scopes.push_back(scope.get<std::string>());
    }
  }
  if (const std::string expiry = optional_text(doc, "expiry"); !expiry.empty()) {
    t.expiry = parse_utc_timestamp(expiry);
    if (!t.expiry) throw GoogleAuthError("member \"expiry\" is not a UTC time stamp");
  }
  if (t.token.empty() && t.refresh_token.empty()) {
    throw GoogleAuthError("it holds neither an access token nor a refresh token");
  }
  return t;
}

std::string stored_token_json(const StoredToken& token) {
  Json doc;
  // Google's libraries write null for a missing token; so does this one.
  const auto text_or_null = [](const std::string& text) {
    return text.empty() ? Json() : Json(text);
  };
  doc["token"] = text_or_null(token.token);
  doc["refresh_token"] = text_or_null(token.refresh_token);
  doc["token_uri"] = token.token_uri;
  doc["client_id"] = token.client_id;
  doc["client_secret"] = token.client_secret;
  doc["scopes"] = token.scopes;
  if (token.expiry) doc["expiry"] = format_utc_timestamp(*token.expiry);
  return doc.dump(2) + "\n";
}

bool is_usable_at(const StoredToken& token, UtcTime now) {
  if (token.token.empty()) return false;
  return !token.expiry || now + kTokenExpiryMargin < *token.expiry;
}

bool is_refreshable(const StoredToken& token) {
  return !token.refresh_token.empty() && !token.client_id.empty();
}

}  // namespace cpe
