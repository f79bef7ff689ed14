// Where a batch's report goes when the technician names none: batch-report.json in the working
// directory when it takes files, else in the state folder's reports/ (made when missing), so that
// a batch started from `/` or the home folder leaves nothing there.
#pragma once

#include <string>

#include "settings/settings_folder.h"

namespace cpe {

// The report's path for `env`: relative in the working directory, absolute in the state folder,
// whose reports/ folder is made (0700) when missing. Throws FileWriteError when it cannot be.
std::string default_batch_report(const FolderEnvironment& env = process_folder_environment());

}  // namespace cpe
