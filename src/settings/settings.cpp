#include "settings/settings.h"

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/json_object.h"

namespace cpe {
namespace {

using Json = nlohmann::ordered_json;

void read_text(const Json& value, const std::string& key, std::string& out) {
  if (!value.is_string()) throw SettingsError("setting \"" + key + "\" must be a text");
  out = value.get<std::string>();
}

void read_seconds(const Json& value, const std::string& key, double& out) {
  if (!value.is_number()) throw SettingsError("setting \"" + key + "\" must be a number");
  out = value.get<double>();
  if (!(out >= 0)) throw SettingsError("setting \"" + key + "\" must not be negative");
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
  const auto seconds = [](double& field) -> Reader {
    return [&field](const Json& v, const std::string& k) { read_seconds(v, k, field); };
  };
  const std::map<std::string, Reader> readers = {
      {"parking_space_acs_url", text(s.parking_space_acs_url)},
      {"connect_timeout_s", seconds(s.connect_timeout_s)},
      {"answer_timeout_s", seconds(s.answer_timeout_s)},
      {"pace_scale", seconds(s.pace_scale)},
      {"sheets_api_root", text(s.sheets_api_root)},
      {"oauth_auth_uri", text(s.oauth_auth_uri)},
      {"oauth_token_uri", text(s.oauth_token_uri)},
      {"oauth_wait_timeout_s", seconds(s.oauth_wait_timeout_s)},
      {"transcript_dir", text(s.transcript_dir)},
      {"host_keys",
       [&s](const Json& v, const std::string& k) { read_host_keys(v, k, s.host_keys); }},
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
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (!std::filesystem::exists(path)) return Settings{};
    throw SettingsError("cannot read " + path.string());
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    Settings settings = parse_settings(text.str());
    settings.file = path;
    return settings;
  } catch (const SettingsError& e) {
    throw SettingsError(path.string() + ": " + e.what());
  }
}

}  // namespace cpe
