#include "settings/settings_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace cpe {
namespace {

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::filesystem::path home_folder() {
  if (std::string home = environment_value("HOME"); !home.empty()) return home;
  // A launcher may start the program without HOME; the password database still knows it.
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

// An XDG base folder: the variable when it holds an absolute path (XDG's rule for base folders),
// else the default below the home folder.
std::filesystem::path xdg_base(const std::string& value, const std::filesystem::path& home,
                               const char* fallback) {
  std::filesystem::path given = value;
  if (!value.empty() && given.is_absolute()) return given;
  return home / fallback;
}

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}

// The folders whose contents belong to the system: a run's files never go there.
constexpr const char* kSystemFolders[] = {"/usr", "/etc", "/proc", "/sys", "/dev", "/boot", "/run"};

// `dir` with its links followed as far as it exists, else as written, without "." and "..".
std::filesystem::path resolved(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(dir, error);
  return error ? dir.lexically_normal() : real;
}

// Whether `dir` is `top` or below it, both written without links, "." or "..".
bool is_within(const std::filesystem::path& dir, const std::filesystem::path& top) {
  auto part = dir.begin();
  for (const auto& top_part : top) {
    if (part == dir.end() || *part != top_part) return false;
    ++part;
  }
  return true;
}

}  // namespace

bool is_system_folder(const std::filesystem::path& dir) {
  std::filesystem::path real = resolved(dir);
  // "/usr/" and "/usr" are the same folder.
  if (real.has_relative_path() && real.filename().empty()) real = real.parent_path();
  if (real == real.root_path()) return true;
  for (const char* top : kSystemFolders) {
    if (is_within(real, top)) return true;
  }
  return false;
}

bool working_dir_takes_files(const FolderEnvironment& env) {
  return env.working_dir_writable && !same_folder(env.working_dir, env.home) &&
         !is_system_folder(env.working_dir);
}

std::filesystem::path state_folder_of(const FolderEnvironment& env) {
  return xdg_base(env.xdg_state_home, env.home, ".local/state") / "cpe-configurator";
}

std::filesystem::path default_report_for(const FolderEnvironment& env, const std::string& name) {
  if (working_dir_takes_files(env)) return name;
  return state_folder_of(env) / "reports" / name;
}

FolderEnvironment process_folder_environment() {
  FolderEnvironment env;
  std::error_code error;
  env.working_dir = std::filesystem::current_path(error);
  env.working_dir_writable = !error && ::access(env.working_dir.c_str(), W_OK) == 0;
  env.home = home_folder();
  env.xdg_config_home = environment_value("XDG_CONFIG_HOME");
  env.xdg_state_home = environment_value("XDG_STATE_HOME");
  return env;
}

SettingsFolder find_settings_folder(const FolderEnvironment& env) {
  for (const char* name : kSettingsFileNames) {
    std::error_code error;
    if (std::filesystem::exists(env.working_dir / name, error)) return {env.working_dir, true};
  }
  return {xdg_base(env.xdg_config_home, env.home, ".config") / "cpe-configurator", false};
}

std::string transcripts_for(const FolderEnvironment& env, const std::string& transcript_dir) {
  const std::filesystem::path dir = transcript_dir;
  if (transcript_dir.empty() || dir.is_absolute()) return transcript_dir;
  if (working_dir_takes_files(env)) return transcript_dir;
  return (state_folder_of(env) / "transcripts").string();
}

Settings load_named_settings(const std::filesystem::path& file, const SettingsFolder& folder,
                             const FolderEnvironment& env) {
  Settings settings = load_settings(file);
  // The working directory's files keep their short names, as its messages always gave them.
  settings.folder = folder.is_working_dir ? std::filesystem::path() : folder.dir;
  settings.transcript_dir = transcripts_for(env, settings.transcript_dir);
  settings.history_dir = history_folder_for(folder, settings.history_dir);
  return settings;
}

Settings load_settings_from(const SettingsFolder& folder, const FolderEnvironment& env) {
  return load_named_settings(settings_file_of(folder), folder, env);
}

std::string history_folder_for(const SettingsFolder& folder, const std::string& history_dir) {
  const std::filesystem::path dir = history_dir;
  if (history_dir.empty() || dir.is_absolute()) return history_dir;
  return (folder.dir / dir).lexically_normal().string();
}

std::filesystem::path settings_file_of(const SettingsFolder& folder) {
  return folder.is_working_dir ? std::filesystem::path("settings.json")
                               : folder.dir / "settings.json";
}

std::string settings_in_use_line(const Settings& settings) {
  std::error_code error;
  const std::filesystem::path folder = settings.folder.empty()
                                           ? std::filesystem::current_path(error)
                                           : std::filesystem::absolute(settings.folder, error);
  std::string line = "Settings folder: " + folder.string() + "; ";
  if (settings.file.empty()) return line + "no settings file: defaults";
  return line + "settings file: " + std::filesystem::absolute(settings.file, error).string();
}

}  // namespace cpe
