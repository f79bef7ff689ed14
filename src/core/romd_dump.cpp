#include "core/romd_dump.h"

#include <algorithm>
#include <string>

namespace cpe {
namespace {

using nlohmann::ordered_json;

const char* shape_name(const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::object:
      return "a map";
    case ordered_json::value_t::array:
      return "a list";
    case ordered_json::value_t::string:
      return "a text";
    case ordered_json::value_t::null:
      return "null";
    case ordered_json::value_t::boolean:
      return "true or false";
    default:
      return "a number";
  }
}

void require_map(const ordered_json& value, const std::string& where) {
  if (!value.is_object()) {
    throw DumpFormatError("the ROM-D dump's " + where + " is " + shape_name(value) + ", not a map");
  }
}

// The entries of a list member that the cleaning walks; each must be a map.
void require_list_of_maps(const ordered_json& value, const std::string& where) {
  if (!value.is_array()) {
    throw DumpFormatError("the ROM-D dump's " + where + " is " + shape_name(value) +
                          ", not a list");
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_object()) {
      throw DumpFormatError("the ROM-D dump's " + where + ", entry " + std::to_string(i) + " is " +
                            shape_name(value[i]) + ", not a map");
    }
  }
}

void require_dump_map(const ordered_json& dump) {
  if (!dump.is_object()) {
    throw DumpFormatError(std::string("the ROM-D dump is ") + shape_name(dump) + ", not a map");
  }
}

// Line and column (from 1) of the byte at `index` (from 0).
std::string position_of(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  const std::string_view before = text.substr(0, index);
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column = line_start == std::string_view::npos ? index + 1 : index - line_start;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

ordered_json parse_romd_dump(std::string_view answer) {
  const std::string what = "the answer to \"" + std::string(kDumpCommand) + "\"";
  if (answer.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    throw DumpFormatError(what + " is empty, not the ROM-D dump");
  }
  ordered_json dump;
  try {
    dump = ordered_json::parse(answer);
  } catch (const ordered_json::parse_error& e) {
    // e.byte counts from 1 and points at the last byte read. The library's own message quotes the
    // text around the fault, which may be a password, so it is not passed on.
    const std::size_t index = e.byte > 0 ? e.byte - 1 : 0;
    if (index >= answer.size()) {
      throw DumpFormatError(what + " is not JSON: it ends before the JSON is complete (" +
                            std::to_string(answer.size()) + " bytes)");
    }
    throw DumpFormatError(what + " is not JSON: it stops being JSON at " +
                          position_of(answer, index) + " (byte " + std::to_string(index + 1) +
                          " of " + std::to_string(answer.size()) + ")");
  } catch (const ordered_json::out_of_range&) {
    throw DumpFormatError(what + " holds a number too large to be read");
  }
  if (!dump.is_object()) {
    throw DumpFormatError(what + " is JSON but " + shape_name(dump) + ", not the ROM-D dump's map");
  }
  return dump;
}

void recursive_popkey(ordered_json& data, std::string_view key_to_pop) {
  if (data.is_object()) {
    for (auto member = data.begin(); member != data.end();) {
      if (member.key() == key_to_pop) {
        member = data.erase(member);
      } else {
        recursive_popkey(member.value(), key_to_pop);
        ++member;
      }
    }
  } else if (data.is_array()) {
    for (ordered_json& element : data) recursive_popkey(element, key_to_pop);
  }
}

void clean_wifi(ordered_json& dump) {
  require_dump_map(dump);
  const auto wifi = dump.find("WiFi");
  if (wifi == dump.end()) return;
  require_map(*wifi, "\"WiFi\"");

  const auto ssids = wifi->find("SSID");
  const auto access_points = wifi->find("AccessPoint");
  // Every shape is checked before anything changes.
  if (ssids != wifi->end()) require_list_of_maps(*ssids, "\"WiFi\", \"SSID\"");
  if (access_points != wifi->end()) {
    require_list_of_maps(*access_points, "\"WiFi\", \"AccessPoint\"");
    for (std::size_t i = 0; i < access_points->size(); ++i) {
      const ordered_json& access_point = (*access_points)[i];
      const auto security = access_point.find("Security");
      if (security != access_point.end()) {
        require_map(*security,
                    "\"WiFi\", \"AccessPoint\", entry " + std::to_string(i) + ", \"Security\"");
      }
    }
  }

  if (ssids != wifi->end()) {
    for (ordered_json& ssid : *ssids) ssid["SSID"] = "";
  }
  if (access_points != wifi->end()) {
    for (ordered_json& access_point : *access_points) {
      const auto security = access_point.find("Security");
      if (security == access_point.end()) continue;
      for (std::string_view key : kWifiSecretKeys) security->erase(std::string(key));
    }
  }
}

void clean_login_groups(ordered_json& dump) {
  require_dump_map(dump);
  const auto login_cfg = dump.find("X_ZYXEL_LoginCfg");
  if (login_cfg == dump.end()) return;
  require_map(*login_cfg, "\"X_ZYXEL_LoginCfg\"");
  const auto groups = login_cfg->find("LogGp");
  if (groups == login_cfg->end()) return;
  for (std::string_view key : kLoginSecretKeys) recursive_popkey(*groups, key);
}

void inject_privileges(ordered_json& dump, std::string_view admin_privilege,
                       std::string_view user_privilege) {
  require_dump_map(dump);
  const auto login_cfg = dump.find("X_ZYXEL_LoginCfg");
  if (login_cfg == dump.end()) {
    throw DumpFormatError(
        "the ROM-D dump has no \"X_ZYXEL_LoginCfg\", so access privileges cannot be added");
  }
  require_map(*login_cfg, "\"X_ZYXEL_LoginCfg\"");
  const auto groups = login_cfg->find("LogGp");
  if (groups == login_cfg->end()) {
    throw DumpFormatError(
        "the ROM-D dump has no \"X_ZYXEL_LoginCfg\", \"LogGp\", so access privileges cannot be "
        "added");
  }
  if (!groups->is_array()) {
    throw DumpFormatError(std::string("the ROM-D dump's \"X_ZYXEL_LoginCfg\", \"LogGp\" is ") +
                          shape_name(*groups) + ", not a list of login groups");
  }
  if (groups->size() < 3) {
    throw DumpFormatError("the ROM-D dump has " + std::to_string(groups->size()) +
                          " login groups in \"X_ZYXEL_LoginCfg\", \"LogGp\"; access privileges "
                          "need a second (admin) and a third (user) one");
  }
  for (std::size_t i : {1u, 2u}) {
    require_map((*groups)[i], "\"X_ZYXEL_LoginCfg\", \"LogGp\", entry " + std::to_string(i));
  }
  (*groups)[1]["Page"] = admin_privilege;
  (*groups)[2]["Page"] = user_privilege;
}

}  // namespace cpe
