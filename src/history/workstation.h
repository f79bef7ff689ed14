// Who and where a run was made, as the history names it: the workstation's host name and the
// operating-system user running the tool.
#pragma once

#include <string>

namespace cpe {

// The host name (gethostname), "unknown" when there is none.
std::string this_workstation();
// The user name of the effective user ID, else $USER, else "unknown".
std::string this_os_user();

}  // namespace cpe
