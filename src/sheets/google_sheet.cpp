#include "sheets/google_sheet.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/grid.h"
#include "core/sheet_address.h"
#include "sheets/sheet_errors.h"
#include "sheets/url_encoding.h"

namespace cpe {
namespace {

using Json = nlohmann::json;

std::chrono::milliseconds to_millis(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000.0)));
}

// A short, single-line, printable extract of an answer that is not JSON (an HTML error page).
std::string extract(const std::string& body) {
  std::string out;
  bool blank = false;
  for (const char ch : body) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c >= 0x7F) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += ch;
    if (out.size() >= 200) {
      out += " ...";
      break;
    }
  }
  return out;
}

std::string cell_text_of(const Json& cell) {
  if (cell.is_string()) return cell.get<std::string>();
  if (cell.is_null()) return {};
  if (cell.is_number() || cell.is_boolean()) return cell.dump();
  throw SheetSourceError("the Google Sheets API answer holds a cell that is not a text");
}

}  // namespace

GoogleSheetConfig google_sheet_config(const Settings& settings, OperatorNotice tell_operator) {
  GoogleSheetConfig config;
  config.sheets_api_root = settings.sheets_api_root;
  config.auth.auth_uri = settings.oauth_auth_uri;
  config.auth.token_uri = settings.oauth_token_uri;
  config.auth.consent_wait = to_millis(settings.oauth_wait_timeout_s);
  config.auth.tell_operator = std::move(tell_operator);
  config.auth.token_path = settings.folder / "token.json";
  config.auth.credentials_path = settings.folder / "credentials.json";
  return config;
}

std::optional<std::string> sheet_sign_in_problem(const Settings& settings,
                                                 const std::string& document_id) {
  if (names_sheet_file(document_id)) return std::nullopt;
  return google_credentials_problem(google_sheet_config(settings, {}).auth);
}

std::string values_get_url(const std::string& sheets_api_root, const std::string& document_id,
                           const std::string& page) {
  std::string root = sheets_api_root;
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root + "/v4/spreadsheets/" + percent_encode(document_id) + "/values/" +
         percent_encode(page + "!A1:G200");
}

std::string sheet_http_error_text(long status, const std::string& body) {
  std::string text = "HTTP " + std::to_string(status) + " from the Google Sheets API";
  const Json doc = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (doc.is_object()) {
    const auto error = doc.find("error");
    if (error != doc.end() && error->is_object()) {
      const auto message = error->find("message");
      const auto name = error->find("status");
      if (name != error->end() && name->is_string()) text += " (" + name->get<std::string>() + ")";
      if (message != error->end() && message->is_string()) {
        return text + ": " + message->get<std::string>();
      }
    }
    return text + ", without an error message";
  }
  const std::string shown = extract(body);
  return text + ", with an answer that is not JSON" + (shown.empty() ? "" : ": " + shown);
}

Grid grid_from_values_answer(const std::string& body) {
  const Json doc = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    throw SheetSourceError("the Google Sheets API answer is not a JSON object");
  }
  const auto values = doc.find("values");
  if (values == doc.end() || values->is_null()) return {};
  if (!values->is_array()) throw SheetSourceError("\"values\" in the answer is not a list of rows");
  Grid grid;
  grid.reserve(values->size());
  for (const Json& row : *values) {
    if (!row.is_array()) throw SheetSourceError("a row in the answer's \"values\" is not a list");
    Row cells;
    cells.reserve(row.size());
    for (const Json& cell : row) cells.push_back(cell_text_of(cell));
    grid.push_back(std::move(cells));
  }
  return grid;
}

GoogleSheet::GoogleSheet(GoogleSheetConfig config)
    : config_(std::move(config)), http_(config_.timeouts) {}

void GoogleSheet::watch_for_stop(StopRequested stop_requested) {
  config_.auth.stop_requested = stop_requested;
  http_.watch_for_stop(std::move(stop_requested));
}

void GoogleSheet::get_sheet_credentials() {
  credentials_ = obtain_google_credentials(config_.auth, http_);
}

Grid GoogleSheet::read_sheet_grid(const std::string& document_id, const std::string& page) {
  if (!credentials_) get_sheet_credentials();
  const HttpAnswer answer =
      http_.get(values_get_url(config_.sheets_api_root, document_id, page),
                {"Authorization: Bearer " + credentials_->token, "Accept: application/json"});
  if (answer.status < 200 || answer.status >= 300) {
    throw SheetHttpError(sheet_http_error_text(answer.status, answer.body));
  }
  return grid_from_values_answer(answer.body);
}

}  // namespace cpe
