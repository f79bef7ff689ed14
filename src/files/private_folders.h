// Folders of the tool's own files (kept dumps, reports in the state folder): made when missing,
// each readable by its owner only, since what goes in them may hold a router's configuration.
#pragma once

#include <filesystem>

namespace cpe {

// Creates the folders of `dir` that are missing, each with mode 0700. A folder that exists is
// left as it is: it may be shared. Throws FileWriteError naming the folder and the reason.
void make_private_folders(const std::filesystem::path& dir);

}  // namespace cpe
