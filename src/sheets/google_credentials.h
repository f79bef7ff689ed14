// Obtaining the Google credentials for reading sheets: the stored token when it is still good,
// else a refresh with its refresh token, else a new consent in the browser; token.json is
// rewritten after a refresh or a consent, and left alone otherwise.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "sheets/http_client.h"
#include "sheets/installed_app_flow.h"
#include "sheets/stored_token.h"

namespace cpe {

inline constexpr char kSheetsReadonlyScope[] =
    "https://www.googleapis.com/auth/spreadsheets.readonly";

struct GoogleAuthConfig {
  // The endpoints used for every request, whatever credentials.json and token.json name: the
  // client secret and the refresh token go to these addresses only.
  std::string auth_uri = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string token_uri = "https://oauth2.googleapis.com/token";
  std::chrono::milliseconds consent_wait{300'000};
  std::filesystem::path token_path = "token.json";
  std::filesystem::path credentials_path = "credentials.json";
  OperatorNotice tell_operator;
  UrlOpener open_browser = open_in_browser;
  // The consent wait ends with RunCancelled once it turns true (see ConsentOptions).
  std::function<bool()> stop_requested;
};

// Runs the steps above and returns the credentials now stored. Throws GoogleAuthError (a
// token.json that cannot be read as stored credentials, with the advice to delete it; a missing
// or unusable credentials.json, named; a refused refresh; a consent that fails or runs out of
// time) or FileWriteError (token.json cannot be written).
StoredToken obtain_google_credentials(const GoogleAuthConfig& config, HttpClient& http);

// What can be known before a run connects: with neither the client description nor stored
// credentials there is no way to sign in, and the run would fail only after the connection.
// The reason, naming both files and where they were looked for, or nullopt.
std::optional<std::string> google_credentials_problem(const GoogleAuthConfig& config);

}  // namespace cpe
