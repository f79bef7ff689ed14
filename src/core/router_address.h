// One router, one identity: the address a technician writes ("192.168.1.1", "192.168.001.001",
// "localhost", "::ffff:192.168.1.1", "router.example") looked up once, so that a host-key pin
// and the batch's check for two jobs on one router hold for every way of writing it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cpe {

// The addresses `name` stands for, in the resolver's order, as numeric texts; empty when it
// stands for none. Gives up after `timeout_s` seconds (0: no limit) with AddressLookupError.
using AddressLookup =
    std::function<std::vector<std::string>(const std::string& name, double timeout_s)>;

class AddressLookupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A numeric address in its one written form: IPv4 as the system reads it (so "127.1" and
// "127.0.0.01" are 127.0.0.1) in dotted decimal, an IPv4-mapped IPv6 address as its IPv4
// address, any other IPv6 address in its shortest form; nullopt for a text that is no number.
std::optional<std::string> normalised_numeric_address(const std::string& text);

// The addresses of `address`: its normalised form when it is numeric (no lookup), else what
// `lookup` gives, normalised, IPv4 before IPv6, each once. Throws AddressLookupError ("cannot
// find the router NAME: ...") when there is none.
std::vector<std::string> router_addresses(const std::string& address, const AddressLookup& lookup,
                                          double timeout_s);

// The fingerprint pinned for the router written as `address` whose addresses are `addresses`: the
// pin of the text as written, else the pin of any other entry of `pins` (written as it may be)
// whose addresses meet these; nullopt when none applies. An entry that cannot be looked up
// applies to its own text only.
std::optional<std::string> pin_for(const std::string& address,
                                   const std::vector<std::string>& addresses,
                                   const std::map<std::string, std::string>& pins,
                                   const AddressLookup& lookup, double timeout_s);

}  // namespace cpe
