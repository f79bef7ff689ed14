// The window's runs in the history of visits: one recorder per history folder and remote for the
// window's whole life (so runs that end together may share a commit, and the last commit and
// push are waited for when the window closes), each run's record made as `cpe-configure run`
// makes it.
#pragma once

#include <functional>
#include <memory>

#include "gui/run_recording.h"
#include "settings/settings.h"

namespace cpe {

// What makes each run's recording; nothing for settings without a history_dir.
std::function<std::unique_ptr<RunRecording>(const Settings&)> window_history_recording();

}  // namespace cpe
