// Where the tool keeps its files. settings.json, credentials.json and token.json come from one
// folder: the working directory when it holds any of them, else the user's configuration folder
// ($XDG_CONFIG_HOME/cpe-configurator/), never some from each, so that a settings.json met in a
// strange folder cannot send a token stored elsewhere to the endpoints it names. Transcripts stay
// beside the working directory unless it cannot take them (not writable, or the home folder a
// desktop launcher starts in); then they go to $XDG_STATE_HOME/cpe-configurator/transcripts/.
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

// The transcripts folder for a transcript_dir setting: an absolute one as it is; an empty one
// stays empty (no transcripts); a relative one as it is (inside the working directory) when the
// working directory is writable and not the home folder, else
// $XDG_STATE_HOME/cpe-configurator/transcripts.
std::string transcripts_for(const FolderEnvironment& env, const std::string& transcript_dir);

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
