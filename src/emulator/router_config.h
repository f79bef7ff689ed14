// The router's configuration as the emulator keeps it: for every object of the command line its
// entries, each a set of parameter values. The running configuration and ROM-D are two of these.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/router_model.h"
#include "emulator/router_objects.h"

namespace cpe::router {

// Parameter name -> value, as the command line gave it.
using Entry = std::map<std::string, std::string, std::less<>>;

struct RouterConfig {
  // Object name -> entries, in the order they were made.
  std::map<std::string, std::vector<Entry>, std::less<>> objects;

  std::vector<Entry>& entries(std::string_view object);
  const std::vector<Entry>& entries(std::string_view object) const;
  // The entry whose `key` parameter is `value`, or null.
  Entry* find(std::string_view object, std::string_view key, std::string_view value);

  bool operator==(const RouterConfig&) const = default;
};

// The values a new WAN interface starts from before the add command's parameters apply.
Entry new_wan_interface(std::string_view name);

// The factory configuration of `model`. Its WAN table is `wan_names` when given (the emulator's
// stand-in for a router that already holds other interfaces), else the model's own.
RouterConfig factory_config(RouterModel model, const std::vector<std::string>* wan_names);

// The answer to "cfg wan get": a heading line beginning with "Name" and one line per interface,
// each line indented by two blanks and made of ten cells separated by at least two blanks, so
// that the whole answer splits at runs of two or more white-space characters into an empty
// piece followed by ten pieces per line, the interface name first.
std::string wan_table(const RouterConfig& config);

// The answer to "cfg <object> get" for the other objects: one "Param: value" line per value,
// entries separated by an empty line.
std::string entry_listing(const ObjectRule& object, const std::vector<Entry>& entries);

}  // namespace cpe::router
