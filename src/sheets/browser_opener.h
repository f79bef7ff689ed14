// Opening an address in the operator's web browser.
#pragma once

#include <functional>
#include <string>

namespace cpe {

// Shows `url` to the operator somehow; throws when it cannot.
using UrlOpener = std::function<void(const std::string& url)>;

// Starts `xdg-open url` as a detached process (no shell is involved, so the address is never
// interpreted), with the desktop environment only and no descriptor above standard error
// (child_environment.h). Returns without waiting for the browser. Throws GoogleAuthError when the
// process cannot be started.
void open_in_browser(const std::string& url);

}  // namespace cpe
