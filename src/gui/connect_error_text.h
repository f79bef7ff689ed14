// The window's connect failures name the router they were for: the SSH client's own text says
// "Access denied" or "Timeout connecting", not where. The hints of connect_failure_text name it
// already and stay as they are, the same as on the command line.
#pragma once

#include <string>

#include "ports/ports.h"

namespace cpe {

// `text` followed by " (router ADDRESS, port PORT)".
std::string with_router_named(const std::string& text, const std::string& address,
                              const std::string& port);

// `connect`, whose ConnectError texts name the address and port they were for.
ConnectFn naming_the_router(ConnectFn connect);

}  // namespace cpe
