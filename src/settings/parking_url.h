// The parking-space ACS URL of the settings goes into a command for the router's shell as it is
// written: it must be a plain http or https URL that no shell would cut, expand or act on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cpe {

// The characters a router's shell acts on, besides blanks and control characters.
inline constexpr std::string_view kUrlUnsafeCharacters = ";|&`$<>\\'\"(){}";

// Why `url` cannot serve as the parking-space ACS URL ("it holds a blank", "it names no host",
// ...), or nullopt: scheme http or https (any case), "://", a host that is not empty (a name, an
// address, or an IPv6 address in brackets; user and port allowed), and no blank, no control
// character and none of kUrlUnsafeCharacters anywhere.
std::optional<std::string> parking_url_problem(std::string_view url);

}  // namespace cpe
