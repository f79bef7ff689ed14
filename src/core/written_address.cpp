#include "core/written_address.h"

#include <arpa/inet.h>

#include <algorithm>

namespace cpe {
namespace {

bool is_ipv6(const std::string& text) {
  in6_addr parsed{};
  return inet_pton(AF_INET6, text.c_str(), &parsed) == 1;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::variant<std::string, AddressMistake> written_router_address(const std::string& written) {
  using Kind = AddressMistake::Kind;
  if (trimmed(written).empty()) return AddressMistake{Kind::empty, kNoRouterAddress};
  const std::string& text = written;
  // The user first: "root@host:22" holds both, and the user is the first slip in it.
  if (text.find('@') != std::string::npos) return AddressMistake{Kind::holds_user, kWriteUserApart};
  if (text.front() == '[') {
    const auto close = text.find(']');
    if (close != std::string::npos && close + 1 < text.size() && text[close + 1] == ':') {
      return AddressMistake{Kind::holds_port, kWritePortApart};
    }
    const std::string inside =
        close == std::string::npos ? std::string() : text.substr(1, close - 1);
    if (close + 1 != text.size() || !is_ipv6(inside)) {
      return AddressMistake{Kind::bad_brackets, kBracketsHoldIpv6};
    }
    return inside;
  }
  // One colon is a host and a port; an IPv6 address has at least two.
  if (std::count(text.begin(), text.end(), ':') == 1) {
    return AddressMistake{Kind::holds_port, kWritePortApart};
  }
  return text;
}

std::string router_and_port(const std::string& address, const std::string& port) {
  const bool v6 = address.find(':') != std::string::npos;
  return (v6 ? "[" + address + "]" : address) + ":" + port;
}

}  // namespace cpe
