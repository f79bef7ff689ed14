// The tool's settings, read from a settings.json (settings_folder.h says which one). Every key is
// optional; a missing file means every default.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cpe {

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a run does with the router's dump before it clears the router: keep it on disk (a dump
// that cannot be read is a warning), read none, or keep it or stop before clearing.
enum class BeforeDump { keep, off, require };

struct Settings {
  // The provider's hosted ACS, used when the sheet names the parking space: an http or https URL
  // with a host and nothing a shell would act on (parking_url.h). The default names no real host;
  // set the provider's own.
  std::string parking_space_acs_url = "http://acs.parking.invalid";
  double connect_timeout_s = 10;
  double answer_timeout_s = 60;
  // 1 keeps the router's pacing; 0 only for tests and previews.
  double pace_scale = 1;
  std::string sheets_api_root = "https://sheets.googleapis.com";
  std::string oauth_auth_uri = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string oauth_token_uri = "https://oauth2.googleapis.com/token";
  // How long the browser consent may take before the sheet reader gives up.
  double oauth_wait_timeout_s = 300;
  // Where run transcripts go; empty switches them off.
  std::string transcript_dir = "transcripts";
  // Routers whose host key the technician knows: router address -> "SHA256:..." fingerprint. A
  // router listed here is only logged in to when it presents that key; others are taken as they
  // come (a reset router has a new key).
  std::map<std::string, std::string> host_keys;
  // What `diff` leaves out: JSON Pointers (a segment "*" matches any one), such as members that
  // change on every read. Kept as texts here; `diff` reads them as pointers.
  std::vector<std::string> diff_ignore;
  // The history of visits (a git repository): none by default. A relative folder is taken in the
  // settings folder; load_named_settings makes it absolute.
  std::string history_dir;
  // A git URL or a bare repository's path the history pushes its branch to; empty: none.
  std::string history_remote;
  // "before_dump": "keep", "off" or "require".
  BeforeDump before_dump = BeforeDump::keep;

  // Not keys of the file: where it was found (settings_folder.h). `folder` holds credentials.json
  // and token.json (empty: the working directory); `file` is the settings file read (empty:
  // none, every default).
  std::filesystem::path folder;
  std::filesystem::path file;
};

// "SHA256:" followed by 43 characters of unpadded base64, as OpenSSH prints a host key.
bool is_host_key_fingerprint(std::string_view text);

// Parses the text of a settings file. Throws SettingsError naming the key for an unknown key, a
// value of the wrong type, a number outside the range of its command-line option (number_ranges.h,
// the range named), a parking-space ACS URL that is no plain http or https URL (parking_url.h),
// or text that is not a JSON object.
Settings parse_settings(std::string_view json_text);

// The largest settings file read: a settings file is a few hundred bytes.
inline constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

// Reads `path`, a regular file of at most kMaxSettingsBytes (refused before it is parsed); a file
// that does not exist gives the defaults. Throws SettingsError.
Settings load_settings(const std::filesystem::path& path = "settings.json");

}  // namespace cpe
