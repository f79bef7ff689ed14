// Where the tool keeps its files. settings.json, credentials.json and token.json come from one
// folder: the working directory when it holds any of them, else the user's configuration folder
// ($XDG_CONFIG_HOME/cpe-configurator/), never some from each, so that a settings.json met in a
// strange folder cannot send a token stored elsewhere to the endpoints it names. Transcripts and
// a batch's report stay in the working directory unless it should not take them (not writable,
// the home folder a desktop launcher starts in, or a system folder such as the `/` a service
// starts in); then they go to $XDG_STATE_HOME/cpe-configurator/transcripts/ and .../reports/.
#pragma once

#include <filesystem>
#include <string>

#include "settings/settings.h"

namespace cpe {

// What the choice depends on, so that it can be made for any situation.
struct FolderEnvironment {
  std::filesystem::path working_dir;  // absolute
  bool working_dir_writable = true;
  std::filesystem::path home;   // $HOME, or the password database's home folder
  std::string xdg_config_home;  // the variable's value; empty or relative: ~/.config
  std::string xdg_state_home;   // the variable's value; empty or relative: ~/.local/state
};

// This process's working directory, home folder and XDG variables.
FolderEnvironment process_folder_environment();

// The names of the files that make the working directory the settings folder.
inline constexpr const char* kSettingsFileNames[] = {"settings.json", "credentials.json",
                                                     "token.json"};

struct SettingsFolder {
  std::filesystem::path dir;  // holds settings.json, credentials.json and token.json
  bool is_working_dir = false;
};

// The folder for `env` (only the working directory is looked into).
SettingsFolder find_settings_folder(const FolderEnvironment& env);

// A system folder: `/`, or /usr, /etc, /proc, /sys, /dev, /boot, /run or a folder below one of
// them (after links are followed, so /bin and /var/run count too).
bool is_system_folder(const std::filesystem::path& dir);

// Whether the working directory takes the files a run leaves: writable, not the home folder and
// not a system folder.
bool working_dir_takes_files(const FolderEnvironment& env);

// $XDG_STATE_HOME/cpe-configurator (an absolute XDG_STATE_HOME only), else
// ~/.local/state/cpe-configurator.
std::filesystem::path state_folder_of(const FolderEnvironment& env);

// The transcripts folder for a transcript_dir setting: an absolute one as it is; an empty one
// stays empty (no transcripts); a relative one as it is (inside the working directory) when the
// working directory takes files, else $XDG_STATE_HOME/cpe-configurator/transcripts.
std::string transcripts_for(const FolderEnvironment& env, const std::string& transcript_dir);

// Where a batch's report goes when no --report is given: `name` in the working directory when it
// takes files, else in $XDG_STATE_HOME/cpe-configurator/reports.
std::filesystem::path default_report_for(const FolderEnvironment& env, const std::string& name);

// The history folder for a history_dir setting: empty stays empty (no history), an absolute one
// as it is, a relative one inside the settings folder `folder`.
std::string history_folder_for(const SettingsFolder& folder, const std::string& history_dir);

// The settings.json of `folder`: "settings.json" for the working directory, else a full path.
std::filesystem::path settings_file_of(const SettingsFolder& folder);

// settings.json of `folder` (defaults when it has none), with the sign-in folder (empty for the
// working directory), the transcripts folder and the history folder filled in. Throws
// SettingsError.
Settings load_settings_from(const SettingsFolder& folder, const FolderEnvironment& env);

// The same with the settings file a technician named instead of the folder's settings.json.
Settings load_named_settings(const std::filesystem::path& file, const SettingsFolder& folder,
                             const FolderEnvironment& env);

// "Settings folder: DIR; settings file: FILE", or "Settings folder: DIR; no settings file:
// defaults", both as full paths (an empty folder is the working directory).
std::string settings_in_use_line(const Settings& settings);

}  // namespace cpe
