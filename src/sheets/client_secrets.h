// credentials.json: the OAuth client description of an installed ("Desktop app") application,
// as the Google Cloud console downloads it: {"installed": {"client_id", "client_secret",
// "auth_uri", "token_uri", "redirect_uris", ...}}. Read only when a new consent is needed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cpe {

struct ClientSecrets {
  std::string client_id;
  std::string client_secret;
  std::string auth_uri;
  std::string token_uri;
  std::vector<std::string> redirect_uris;
};

// Reads the text of a client-secrets file. Throws GoogleAuthError with a reason that quotes
// nothing of the file.
ClientSecrets parse_client_secrets(std::string_view json_text);

// Reads `path`. Throws GoogleAuthError naming the file when it is missing, unreadable or not an
// installed-application description.
ClientSecrets load_client_secrets(const std::filesystem::path& path);

}  // namespace cpe
