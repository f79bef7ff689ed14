// The customer configuration sheet read from Google Sheets: OAuth credentials for the read-only
// Sheets scope (google_credentials.h) and one spreadsheets.values.get call per grid.
#pragma once

#include <optional>
#include <string>

#include "ports/ports.h"
#include "settings/settings.h"
#include "sheets/google_credentials.h"
#include "sheets/http_client.h"
#include "sheets/stored_token.h"

namespace cpe {

struct GoogleSheetConfig {
  std::string sheets_api_root = "https://sheets.googleapis.com";
  GoogleAuthConfig auth;
  HttpTimeouts timeouts;
};

// The endpoints and the consent wait from `settings`; token.json and credentials.json in the
// settings folder (settings.folder; empty: the working directory); the real browser.
GoogleSheetConfig google_sheet_config(const Settings& settings, OperatorNotice tell_operator);

// What keeps the sheet named by `document_id` (sheet_document_id: a local file's path or a
// Google Sheets document id) from being signed in to, known before anything is connected: for a
// Google document, the google_credentials_problem of the settings folder; nullopt for a local
// sheet file and when the sign-in may go ahead.
std::optional<std::string> sheet_sign_in_problem(const Settings& settings,
                                                 const std::string& document_id);

// The values.get address of the range page + "!A1:G200": sheets_api_root +
// "/v4/spreadsheets/" + document id + "/values/" + range, both percent-encoded so that neither
// can change the path or add a query.
std::string values_get_url(const std::string& sheets_api_root, const std::string& document_id,
                           const std::string& page);

// The text of the SheetHttpError for a non-2xx answer: the status and Google's own message (from
// {"error": {"code", "message", "status"}}), or a note that the answer is not JSON.
std::string sheet_http_error_text(long status, const std::string& body);

// The grid of a 2xx values.get answer: its "values", or an empty grid when there is none.
// Throws SheetSourceError when the answer is not a JSON object or "values" is not a list of
// rows.
Grid grid_from_values_answer(const std::string& body);

class GoogleSheet : public Sheet {
 public:
  explicit GoogleSheet(GoogleSheetConfig config);

  // The sign-in's wait for the browser and every request to Google end within a second of a
  // stop request, with RunCancelled.
  void watch_for_stop(StopRequested stop_requested) override;
  // Throws GoogleAuthError or FileWriteError (see obtain_google_credentials).
  void get_sheet_credentials() override;
  // Obtains credentials first if get_sheet_credentials has not. Throws SheetHttpError for an
  // error answer of the service, HttpTransportError when there is no answer, SheetSourceError
  // when the answer cannot be read.
  Grid read_sheet_grid(const std::string& document_id, const std::string& page) override;

 private:
  GoogleSheetConfig config_;
  HttpClient http_;
  std::optional<StoredToken> credentials_;
};

}  // namespace cpe
