#include "settings/settings.h"

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "core/json_object.h"
#include "files/regular_file.h"
#include "settings/number_ranges.h"
#include "settings/parking_url.h"

namespace cpe {
namespace {

using Json = nlohmann::ordered_json;

void read_text(const Json& value, const std::string& key, std::string& out) {
  if (!value.is_string()) throw SettingsError("setting \"" + key + "\" must be a text");
  out = value.get<std::string>();
}

// A number within the range its command-line option has (number_ranges.h).
void read_number(const Json& value, const NumberRange& range, double& out) {
  const std::string key(range.key);
  if (!value.is_number()) throw SettingsError("setting \"" + key + "\" must be a number");
  const double number = value.get<double>();
  if (!in_range(range, number)) {
    throw SettingsError("setting \"" + key + "\" must be " + std::string(range.what) + ", not " +
                        value.dump());
  }
  out = number;
}

// kUrlUnsafeCharacters as the texts list them: "; | & ...".
std::string unsafe_characters_listed() {
  std::string listed;
  for (const char c : kUrlUnsafeCharacters)
    listed += (listed.empty() ? "" : " ") + std::string(1, c);
  return listed;
}

void read_parking_url(const Json& value, const std::string& key, std::string& out) {
  read_text(value, key, out);
  if (const auto problem = parking_url_problem(out)) {
    throw SettingsError("setting \"" + key + "\" is refused: " + *problem +
                        "; it must be an http:// or https:// URL with a host (such as "
                        "https://acs.example.net/cwmp) and no blank, control character or any of " +
                        unsafe_characters_listed());
  }
}

void read_host_keys(const Json& value, const std::string& key,
                    std::map<std::string, std::string>& out) {
  if (!value.is_object()) {
    throw SettingsError("setting \"" + key + "\" must map router addresses to host keys");
  }
  out.clear();
  for (const auto& [address, fingerprint] : value.items()) {
    if (!fingerprint.is_string() || !is_host_key_fingerprint(fingerprint.get<std::string>())) {
      throw SettingsError("setting \"" + key + "\": the host key of \"" + address +
                          "\" must be a fingerprint \"SHA256:...\" as ssh-keygen -l prints it");
    }
    out[address] = fingerprint.get<std::string>();
  }
}

void read_before_dump(const Json& value, const std::string& key, BeforeDump& out) {
  static const std::map<std::string, BeforeDump> kModes = {
      {"keep", BeforeDump::keep}, {"off", BeforeDump::off}, {"require", BeforeDump::require}};
  const auto mode = value.is_string() ? kModes.find(value.get<std::string>()) : kModes.end();
  if (mode == kModes.end()) {
    throw SettingsError("setting \"" + key + "\" must be \"keep\", \"off\" or \"require\"");
  }
  out = mode->second;
}

}  // namespace

bool is_host_key_fingerprint(std::string_view text) {
  constexpr std::string_view kPrefix = "SHA256:";
  if (text.size() != kPrefix.size() + 43 || text.substr(0, kPrefix.size()) != kPrefix) {
    return false;
  }
  for (const char c : text.substr(kPrefix.size())) {
    const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!base64) return false;
  }
  return true;
}

Settings parse_settings(std::string_view json_text) {
  Json doc;
  try {
    doc = parse_json_object(json_text, JsonErrorDetail::parser_message);
  } catch (const JsonObjectError& e) {
    throw SettingsError(std::string("settings file is ") + e.what());
  }

  Settings s;
  using Reader = std::function<void(const Json&, const std::string&)>;
  const auto text = [](std::string& field) -> Reader {
    return [&field](const Json& v, const std::string& k) { read_text(v, k, field); };
  };
  const auto number = [](const NumberRange& range, double& field) -> Reader {
    return [&range, &field](const Json& v, const std::string&) { read_number(v, range, field); };
  };
  const std::map<std::string, Reader> readers = {
      {"parking_space_acs_url",
       [&s](const Json& v, const std::string& k) {
         read_parking_url(v, k, s.parking_space_acs_url);
       }},
      {"connect_timeout_s", number(kConnectTimeoutRange, s.connect_timeout_s)},
      {"answer_timeout_s", number(kAnswerTimeoutRange, s.answer_timeout_s)},
      {"pace_scale", number(kPaceScaleRange, s.pace_scale)},
      {"sheets_api_root", text(s.sheets_api_root)},
      {"oauth_auth_uri", text(s.oauth_auth_uri)},
      {"oauth_token_uri", text(s.oauth_token_uri)},
      {"oauth_wait_timeout_s", number(kOauthWaitRange, s.oauth_wait_timeout_s)},
      {"transcript_dir", text(s.transcript_dir)},
      {"history_dir", text(s.history_dir)},
      {"history_remote", text(s.history_remote)},
      {"host_keys",
       [&s](const Json& v, const std::string& k) { read_host_keys(v, k, s.host_keys); }},
      {"diff_ignore",
       [&s](const Json& v, const std::string& k) {
         const bool texts = v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& item) {
                              return item.is_string();
                            });
         if (!texts) throw SettingsError("setting \"" + k + "\" must be a list of texts");
         s.diff_ignore = v.get<std::vector<std::string>>();
       }},
      {"before_dump",
       [&s](const Json& v, const std::string& k) { read_before_dump(v, k, s.before_dump); }},
  };
  for (const auto& [key, value] : doc.items()) {
    const auto reader = readers.find(key);
    if (reader == readers.end()) throw SettingsError("unknown setting \"" + key + "\"");
    reader->second(value, key);
  }
  return s;
}

Settings load_settings(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return Settings{};
  std::string text;
  try {
    // Refused before parsing: a file of a hundred megabytes is no settings file.
    text = read_regular_file(path, kMaxSettingsBytes);
  } catch (const FileReadError& e) {
    throw SettingsError(e.what());
  }
  try {
    Settings settings = parse_settings(text);
    settings.file = path;
    return settings;
  } catch (const SettingsError& e) {
    throw SettingsError(path.string() + ": " + e.what());
  }
}

}  // namespace cpe
