#include "core/romd_dump.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/dump_tree_reader.h"

namespace cpe {
namespace {

void require_map(const DumpValue& value, const std::string& where) {
  if (!value.is_map()) {
    throw DumpFormatError("the ROM-D dump's " + where + " is " + dump_value_shape(value) +
                          ", not a map");
  }
}

// The entries of a list member that the cleaning walks; each must be a map.
void require_list_of_maps(const DumpValue& value, const std::string& where) {
  if (!value.is_list()) {
    throw DumpFormatError("the ROM-D dump's " + where + " is " + dump_value_shape(value) +
                          ", not a list");
  }
  const auto entries = value.elements();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].is_map()) {
      throw DumpFormatError("the ROM-D dump's " + where + ", entry " + std::to_string(i) + " is " +
                            dump_value_shape(entries[i]) + ", not a map");
    }
  }
}

void require_dump_map(const DumpTree& dump) {
  if (!dump.root().is_map()) {
    throw DumpFormatError(std::string("the ROM-D dump is ") + dump_value_shape(dump.root()) +
                          ", not a map");
  }
}

}  // namespace

const char* dump_value_shape(const DumpValue& value) {
  switch (value.kind()) {
    case DumpKind::map:
      return "a map";
    case DumpKind::list:
      return "a list";
    case DumpKind::text:
      return "a text";
    case DumpKind::null:
      return "null";
    case DumpKind::boolean:
      return "true or false";
    default:
      return "a number";
  }
}

std::size_t dump_memory_limit_mib(std::size_t dump_bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return (4 * dump_bytes + kMiB - 1) / kMiB + 64;
}

DumpTree parse_romd_dump(std::string answer, const std::function<void()>& poll) {
  const std::string what = "the answer to \"" + std::string(kDumpCommand) + "\"";
  if (answer.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw DumpFormatError(what + " is empty, not the ROM-D dump");
  }
  const std::size_t size = answer.size();
  const std::size_t memory_mib = dump_memory_limit_mib(size);
  DumpTree dump;
  try {
    dump = read_dump_tree(std::move(answer), kMaxDumpDepth,
                          {.poll = poll, .max_tree_bytes = memory_mib << 20});
  } catch (const JsonReadError& e) {
    // The reader's messages never quote the text around the fault, which may be a password.
    switch (e.reason()) {
      case JsonReadError::Reason::ends_early:
        throw DumpFormatError(what + " is not JSON: it ends before the JSON is complete (" +
                              std::to_string(size) + " bytes)");
      case JsonReadError::Reason::too_deep:
        throw DumpFormatError("the ROM-D dump is nested deeper than " +
                              std::to_string(kMaxDumpDepth) + " levels");
      case JsonReadError::Reason::number_too_large:
        throw DumpFormatError(what + " holds a number too large to be read");
      case JsonReadError::Reason::too_large:
        throw DumpFormatError(what + " is larger than 4 GiB");
      case JsonReadError::Reason::too_many_values:
      case JsonReadError::Reason::too_much_memory:
        throw DumpFormatError("the ROM-D dump would take more than " + std::to_string(memory_mib) +
                              " MiB of memory to read");
      case JsonReadError::Reason::not_json:
        break;
    }
    throw DumpFormatError(what + " is not JSON: it stops being JSON at line " +
                          std::to_string(e.line()) + ", column " + std::to_string(e.column()) +
                          " (byte " + std::to_string(e.offset() + 1) + " of " +
                          std::to_string(size) + ")");
  }
  if (!dump.root().is_map()) {
    throw DumpFormatError(what + " is JSON but " + dump_value_shape(dump.root()) +
                          ", not the ROM-D dump's map");
  }
  return dump;
}

void recursive_popkey(DumpValue& data, std::span<const std::string_view> keys_to_pop) {
  const auto is_removed = [keys_to_pop](std::string_view key) {
    return std::find(keys_to_pop.begin(), keys_to_pop.end(), key) != keys_to_pop.end();
  };
  // The maps still to be visited wait on a stack of our own, so no depth of nesting reaches the
  // call stack.
  std::vector<DumpValue*> pending{&data};
  while (!pending.empty()) {
    DumpValue& value = *pending.back();
    pending.pop_back();
    if (value.is_map()) {
      value.remove_members_if(is_removed);
      for (DumpMember& member : value.members()) {
        if (member.value.size() > 0) pending.push_back(&member.value);
      }
    } else {
      for (DumpValue& element : value.elements()) {
        if (element.size() > 0) pending.push_back(&element);
      }
    }
  }
}

void recursive_popkey(DumpValue& data, std::string_view key_to_pop) {
  recursive_popkey(data, std::span<const std::string_view>(&key_to_pop, 1));
}

void clean_wifi(DumpTree& dump) {
  require_dump_map(dump);
  DumpValue* wifi = dump.root().find("WiFi");
  if (!wifi) return;
  require_map(*wifi, "\"WiFi\"");

  DumpValue* ssids = wifi->find("SSID");
  DumpValue* access_points = wifi->find("AccessPoint");
  // Every shape is checked before anything changes.
  if (ssids) require_list_of_maps(*ssids, "\"WiFi\", \"SSID\"");
  if (access_points) {
    require_list_of_maps(*access_points, "\"WiFi\", \"AccessPoint\"");
    const auto entries = access_points->elements();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (const DumpValue* security = entries[i].find("Security")) {
        require_map(*security,
                    "\"WiFi\", \"AccessPoint\", entry " + std::to_string(i) + ", \"Security\"");
      }
    }
  }

  if (ssids) {
    for (DumpValue& ssid : ssids->elements())
      dump.set_member(ssid, "SSID", DumpValue::empty_text());
  }
  if (access_points) {
    for (DumpValue& access_point : access_points->elements()) {
      if (DumpValue* security = access_point.find("Security")) {
        security->remove_members_if([](std::string_view key) {
          return std::find(kWifiSecretKeys.begin(), kWifiSecretKeys.end(), key) !=
                 kWifiSecretKeys.end();
        });
      }
    }
  }
}

void clean_login_groups(DumpTree& dump) {
  require_dump_map(dump);
  DumpValue* login_cfg = dump.root().find("X_ZYXEL_LoginCfg");
  if (!login_cfg) return;
  require_map(*login_cfg, "\"X_ZYXEL_LoginCfg\"");
  DumpValue* groups = login_cfg->find("LogGp");
  if (!groups) return;
  // One walk removes all five: a member goes when its key or an enclosing member's key is one of
  // them, which is what five walks in a row leave as well.
  recursive_popkey(*groups, kLoginSecretKeys);
}

void inject_privileges(DumpTree& dump, std::string_view admin_privilege,
                       std::string_view user_privilege) {
  require_dump_map(dump);
  DumpValue* login_cfg = dump.root().find("X_ZYXEL_LoginCfg");
  if (!login_cfg) {
    throw DumpFormatError(
        "the ROM-D dump has no \"X_ZYXEL_LoginCfg\", so access privileges cannot be added");
  }
  require_map(*login_cfg, "\"X_ZYXEL_LoginCfg\"");
  DumpValue* groups = login_cfg->find("LogGp");
  if (!groups) {
    throw DumpFormatError(
        "the ROM-D dump has no \"X_ZYXEL_LoginCfg\", \"LogGp\", so access privileges cannot be "
        "added");
  }
  if (!groups->is_list()) {
    throw DumpFormatError(std::string("the ROM-D dump's \"X_ZYXEL_LoginCfg\", \"LogGp\" is ") +
                          dump_value_shape(*groups) + ", not a list of login groups");
  }
  const auto entries = groups->elements();
  if (entries.size() < 3) {
    throw DumpFormatError("the ROM-D dump has " + std::to_string(entries.size()) +
                          " login groups in \"X_ZYXEL_LoginCfg\", \"LogGp\"; access privileges "
                          "need a second (admin) and a third (user) one");
  }
  for (std::size_t i : {1u, 2u}) {
    require_map(entries[i], "\"X_ZYXEL_LoginCfg\", \"LogGp\", entry " + std::to_string(i));
  }
  const DumpValue admin = dump.make_text(admin_privilege);
  const DumpValue user = dump.make_text(user_privilege);
  dump.set_member(entries[1], "Page", admin);
  dump.set_member(entries[2], "Page", user);
}

}  // namespace cpe
