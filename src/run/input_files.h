// The files a run reads besides the router, named as the guard of output paths
// (files/output_path.h) names them in a refusal: no dump or report may replace one of them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "files/output_path.h"
#include "settings/settings.h"

namespace cpe {

// The settings file (`settings_file`, or settings.json of `folder` when it is empty: a dump
// saved there would be read as the settings next time), and credentials.json and token.json of
// `folder` (empty: the working directory).
std::vector<NamedFile> settings_input_files(const std::filesystem::path& settings_file,
                                            const std::filesystem::path& folder);

// The same for the settings a run was given (Settings::file and Settings::folder).
std::vector<NamedFile> settings_input_files(const Settings& settings);

// `source` as `role` when it names a local sheet file (core/sheet_address.h); nothing for a
// Google sheet or standard input.
std::vector<NamedFile> sheet_input_file(const std::string& source,
                                        const std::string& role = "the sheet");

}  // namespace cpe
