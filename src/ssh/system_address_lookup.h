// The system's name service as the router addresses' lookup (core/router_address.h).
#pragma once

#include <string>
#include <vector>

#include "core/router_address.h"

namespace cpe {

// The system's resolver (getaddrinfo, TCP), on a thread of its own so that a resolver that does
// not answer holds the run no longer than `timeout_s`.
std::vector<std::string> system_address_lookup(const std::string& name, double timeout_s);

}  // namespace cpe
