// A router address as people write it on a command line or in a jobs file: "[::1]" as ssh and
// browsers bracket an IPv6 address, and the slips that would otherwise end in a failed name
// look-up ("192.168.1.1:2222", "root@192.168.1.1", an empty cell).
#pragma once

#include <string>
#include <variant>

namespace cpe {

// Why a written address cannot be a router address, in words that say what to do instead.
struct AddressMistake {
  // Which of the texts below: the text says it for the command line's options.
  enum class Kind { empty, holds_port, holds_user, bad_brackets } kind;
  std::string text;
};

inline constexpr const char* kNoRouterAddress = "no router address given";
inline constexpr const char* kWritePortApart = "write the port with --port";
inline constexpr const char* kWriteUserApart = "write the user with --user";
inline constexpr const char* kBracketsHoldIpv6 =
    "only an IPv6 address goes in brackets, without a port";

// The address to connect to and look up: the text as written, or the IPv6 address inside its
// brackets; else the mistake (blanks alone are no address). Nothing is looked up.
std::variant<std::string, AddressMistake> written_router_address(const std::string& written);

// "ADDRESS:PORT" for the lines that name a router, an IPv6 address in brackets so that the port
// stays apart.
std::string router_and_port(const std::string& address, const std::string& port);

}  // namespace cpe
