#include "run/kept_dump.h"

#include <cstdlib>
#include <vector>

#include "files/output_path.h"
#include "files/private_folders.h"

namespace cpe {
namespace fs = std::filesystem;
namespace {

// `folder`/`stem`.romd.json, or with "-1", "-2" ... when that file exists already.
fs::path free_name(const fs::path& folder, const std::string& stem) {
  for (int n = 0; n < 1000; ++n) {
    const std::string suffix = n == 0 ? "" : "-" + std::to_string(n);
    fs::path candidate = folder / (stem + suffix + ".romd.json");
    std::error_code error;
    if (!fs::exists(fs::symlink_status(candidate, error))) return candidate;
  }
  throw FileWriteError("no free file name for " + stem + ".romd.json in " + folder.string());
}

}  // namespace

fs::path state_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state && fs::path(state).is_absolute()) {
    return fs::path(state) / "cpe-configurator";
  }
  const char* home = std::getenv("HOME");
  if (home && *home && fs::path(home).is_absolute()) {
    return fs::path(home) / ".local" / "state" / "cpe-configurator";
  }
  return {};
}

std::string keep_dump_in(const DumpContent& content, const std::vector<fs::path>& folders,
                         const std::string& stem) {
  std::string tried;
  for (const fs::path& folder : folders) {
    if (folder.empty()) continue;
    try {
      make_private_folders(folder);
      const fs::path target = free_name(folder, stem);
      write_output_file(target, content, FileAccess::owner_only);
      return target.string();
    } catch (const FileWriteError& e) {
      tried += (tried.empty() ? "" : "; ") + std::string(e.what());
    }
  }
  if (tried.empty()) tried = "there is no transcripts folder and no state folder";
  throw FileWriteError(tried);
}

std::string keep_dump(const DumpContent& content, const fs::path& transcript,
                      const std::string& fallback_name, const fs::path& state) {
  const std::string stem = transcript.empty() ? fallback_name : transcript.stem().string();
  std::vector<fs::path> folders;
  if (!transcript.empty()) folders.push_back(transcript.parent_path());
  folders.push_back(state);
  return keep_dump_in(content, folders, stem);
}

std::string keep_dump(std::string_view text, const fs::path& transcript,
                      const std::string& fallback_name, const fs::path& state) {
  return keep_dump([text](const FileSink& write) { write(text); }, transcript, fallback_name,
                   state);
}

}  // namespace cpe
