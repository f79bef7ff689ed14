// The adapters behind the operator window of cpe-configurator.
#pragma once

#include "gui/window_services.h"
#include "settings/settings.h"

namespace cpe {

// The window's services with the program's real adapters: the SSH connection to the router, the
// Google sheet and local CSV sheet readers, the dump export.
WindowServices make_services(const Settings& settings);

}  // namespace cpe
