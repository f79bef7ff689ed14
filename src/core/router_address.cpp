#include "core/router_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace cpe {
namespace {

std::string ipv4_text(const in_addr& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

}  // namespace

std::optional<std::string> normalised_numeric_address(const std::string& text) {
  // inet_aton would read "10.0.0.1 x" as 10.0.0.1.
  if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
  in_addr v4{};
  if (inet_aton(text.c_str(), &v4) != 0) return ipv4_text(v4);
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return std::nullopt;
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    in_addr mapped{};
    std::copy_n(v6.s6_addr + 12, 4, reinterpret_cast<unsigned char*>(&mapped.s_addr));
    return ipv4_text(mapped);
  }
  char shown[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &v6, shown, sizeof shown);
  return std::string(shown);
}

std::vector<std::string> router_addresses(const std::string& address, const AddressLookup& lookup,
                                          double timeout_s) {
  if (const auto numeric = normalised_numeric_address(address)) return {*numeric};
  std::vector<std::string> found;
  try {
    found = lookup(address, timeout_s);
  } catch (const AddressLookupError& e) {
    throw AddressLookupError("cannot find the router " + address + ": " + e.what());
  }
  std::vector<std::string> v4;
  std::vector<std::string> v6;
  for (const std::string& text : found) {
    const auto normal = normalised_numeric_address(text);
    if (!normal) continue;
    std::vector<std::string>& into = normal->find(':') == std::string::npos ? v4 : v6;
    if (std::find(into.begin(), into.end(), *normal) == into.end()) into.push_back(*normal);
  }
  v4.insert(v4.end(), v6.begin(), v6.end());
  if (v4.empty()) {
    throw AddressLookupError("cannot find the router " + address +
                             ": the name is not known to the name service");
  }
  return v4;
}

std::optional<std::string> pin_for(const std::string& address,
                                   const std::vector<std::string>& addresses,
                                   const std::map<std::string, std::string>& pins,
                                   const AddressLookup& lookup, double timeout_s) {
  if (const auto written = pins.find(address); written != pins.end()) return written->second;
  for (const auto& [pinned, fingerprint] : pins) {
    std::vector<std::string> of_pin;
    try {
      of_pin = router_addresses(pinned, lookup, timeout_s);
    } catch (const AddressLookupError&) {
      continue;  // a pin for a name that cannot be found holds for its own text only
    }
    for (const std::string& a : of_pin) {
      if (std::find(addresses.begin(), addresses.end(), a) != addresses.end()) return fingerprint;
    }
  }
  return std::nullopt;
}

}  // namespace cpe
