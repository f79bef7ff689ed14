#include "sheets/client_secrets.h"

#include <nlohmann/json.hpp>

#include "core/json_object.h"
#include "files/regular_file.h"
#include "sheets/sheet_errors.h"

namespace cpe {
namespace {

using Json = nlohmann::ordered_json;

std::string text_member(const Json& client, const char* key, bool required) {
  const auto it = client.find(key);
  if (it == client.end() || it->is_null()) {
    if (required) throw GoogleAuthError(std::string("\"installed\" has no \"") + key + "\"");
    return {};
  }
  if (!it->is_string()) throw GoogleAuthError(std::string("\"") + key + "\" is not a text");
  return it->get<std::string>();
}

}  // namespace

ClientSecrets parse_client_secrets(std::string_view json_text) {
  Json doc;
  try {
    // The client secret must not be quoted: only the position of a fault is shown.
    doc = parse_json_object(json_text, JsonErrorDetail::position);
  } catch (const JsonObjectError& e) {
    throw GoogleAuthError(e.what());
  }
  const auto installed = doc.find("installed");
  if (installed == doc.end() || !installed->is_object()) {
    throw GoogleAuthError(
        "it does not describe an installed application (no \"installed\" member): create an "
        "OAuth client of type \"Desktop app\" and download its JSON");
  }
  ClientSecrets c;
  c.client_id = text_member(*installed, "client_id", true);
  c.client_secret = text_member(*installed, "client_secret", true);
  c.auth_uri = text_member(*installed, "auth_uri", false);
  c.token_uri = text_member(*installed, "token_uri", false);
  if (const auto uris = installed->find("redirect_uris"); uris != installed->end()) {
    if (!uris->is_array()) throw GoogleAuthError("\"redirect_uris\" is not a list");
    for (const Json& uri : *uris) {
      if (uri.is_string()) c.redirect_uris.push_back(uri.get<std::string>());
    }
  }
  return c;
}

ClientSecrets load_client_secrets(const std::filesystem::path& path) {
  std::error_code ec;
  const bool present = std::filesystem::exists(path, ec);
  if (ec) throw GoogleAuthError("cannot look for " + path.string() + ": " + ec.message());
  if (!present) {
    // A relative path is looked for in the working folder, which the technician may not know.
    std::string where;
    if (path.is_relative()) {
      const std::filesystem::path folder = std::filesystem::current_path(ec);
      if (!ec) where = " (looked for in " + folder.string() + ")";
    }
    throw GoogleAuthError(path.string() + " not found" + where +
                          ": the Google sign-in needs the OAuth client description "
                          "(client secrets of a \"Desktop app\" client) in that file");
  }
  std::string text;
  try {
    // A client description holds a few hundred bytes.
    text = read_regular_file(path, 1 << 20);
  } catch (const FileReadError& e) {
    throw GoogleAuthError(e.what());
  }
  try {
    return parse_client_secrets(text);
  } catch (const GoogleAuthError& e) {
    throw GoogleAuthError(path.string() + " cannot be used: " + e.what());
  }
}

}  // namespace cpe
