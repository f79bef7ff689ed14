#include "fuzz/checks/romd_dump_check.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "core/json_writer.h"
#include "core/romd_dump.h"

namespace cpe::fuzz {
namespace {

using nlohmann::ordered_json;

// Page lists as the privilege composer makes them, with a slash and text outside ASCII.
constexpr std::string_view kAdminPages = "Backup\\/Restore,Firmware Upgrade,Réglages";
constexpr std::string_view kUserPages = "Status,Wi-Fi,Système";

// Exact equality: nlohmann's operator== compares an integer and a float by converting to double,
// which takes 2^53 + 1 and 2^53 for equal. Here whole numbers compare by exact value, whichever
// of the signed and unsigned kinds holds them ("-0" reads as a signed 0, "0" as an unsigned one),
// and a fractional number stays fractional with the same value and sign.
bool same_integer(const ordered_json& a, const ordered_json& b) {
  const bool a_negative =
      a.is_number_integer() && !a.is_number_unsigned() && a.get<std::int64_t>() < 0;
  const bool b_negative =
      b.is_number_integer() && !b.is_number_unsigned() && b.get<std::int64_t>() < 0;
  if (a_negative != b_negative) return false;
  if (a_negative) return a.get<std::int64_t>() == b.get<std::int64_t>();
  return a.get<std::uint64_t>() == b.get<std::uint64_t>();
}

bool same_document(const ordered_json& a, const ordered_json& b) {
  if (a.is_number_integer() && b.is_number_integer()) return same_integer(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case ordered_json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x.key() != y.key() || !same_document(x.value(), y.value())) return false;
      }
      return true;
    }
    case ordered_json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same_document(a[i], b[i])) return false;
      }
      return true;
    }
    case ordered_json::value_t::number_float: {
      const double x = a.get<double>();
      const double y = b.get<double>();
      return x == y && std::signbit(x) == std::signbit(y);
    }
    default:
      return a == b;
  }
}

// The path below "LogGp" of the first member keyed like a password, or nothing.
std::optional<std::string> secret_below(const ordered_json& data, const std::string& path) {
  if (data.is_object()) {
    for (auto member = data.begin(); member != data.end(); ++member) {
      for (std::string_view key : kLoginSecretKeys) {
        if (member.key() == key) return path + " / \"" + member.key() + "\"";
      }
      if (auto found = secret_below(member.value(), path + " / \"" + member.key() + "\"")) {
        return found;
      }
    }
  } else if (data.is_array()) {
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (auto found = secret_below(data[i], path + " / " + std::to_string(i))) return found;
    }
  }
  return std::nullopt;
}

Finding check_wifi_cleaned(const ordered_json& dump) {
  const auto wifi = dump.find("WiFi");
  if (wifi == dump.end()) return std::nullopt;
  if (const auto ssids = wifi->find("SSID"); ssids != wifi->end()) {
    for (const ordered_json& ssid : *ssids) {
      const auto name = ssid.find("SSID");
      if (name == ssid.end() || *name != "") return "a Wi-Fi network name was left in the dump";
    }
  }
  if (const auto points = wifi->find("AccessPoint"); points != wifi->end()) {
    for (const ordered_json& point : *points) {
      const auto security = point.find("Security");
      if (security == point.end()) continue;
      for (std::string_view key : kWifiSecretKeys) {
        if (security->contains(std::string(key)))
          return "a Wi-Fi key was left in the dump: " + std::string(key);
      }
    }
  }
  return std::nullopt;
}

// "X_ZYXEL_LoginCfg" / "LogGp" of the dump, or null when it has none.
const ordered_json* login_groups(const ordered_json& dump) {
  const auto login = dump.find("X_ZYXEL_LoginCfg");
  if (login == dump.end() || !login->is_object()) return nullptr;
  const auto groups = login->find("LogGp");
  return groups == login->end() ? nullptr : &*groups;
}

ordered_json without_login_groups(ordered_json dump) {
  if (const auto login = dump.find("X_ZYXEL_LoginCfg"); login != dump.end() && login->is_object()) {
    login->erase("LogGp");
  }
  return dump;
}

Finding check_written(const ordered_json& dump) {
  std::string text;
  try {
    text = write_json(dump);
  } catch (const std::exception& e) {
    return "write_json refused a dump that was read from JSON: " + std::string(e.what());
  }
  if (text.empty() || text.back() != '}') return "the written dump does not end with \"}\"";
  ordered_json again;
  try {
    again = ordered_json::parse(text);
  } catch (const std::exception& e) {
    return "the written dump is not JSON: " + std::string(e.what());
  }
  if (!same_document(dump, again)) return "the written dump reads back as another document";
  return std::nullopt;
}

}  // namespace

Finding check_romd_dump(std::string_view answer) {
  ordered_json dump;
  try {
    dump = parse_romd_dump(answer);
  } catch (const DumpFormatError&) {
    return std::nullopt;
  } catch (const std::exception& e) {
    return "parse_romd_dump threw something other than DumpFormatError: " + std::string(e.what());
  }
  if (!dump.is_object()) return "parse_romd_dump returned a dump that is not a map";
  if (auto written = check_written(dump)) return "as read: " + *written;

  try {
    clean_wifi(dump);
  } catch (const DumpFormatError&) {
    return std::nullopt;  // the run ends here and saves nothing
  } catch (const std::exception& e) {
    return "clean_wifi threw something other than DumpFormatError: " + std::string(e.what());
  }
  if (auto left = check_wifi_cleaned(dump)) return left;

  const ordered_json before_login = dump;
  try {
    clean_login_groups(dump);
  } catch (const DumpFormatError&) {
    return std::nullopt;
  } catch (const std::exception& e) {
    return "clean_login_groups threw something other than DumpFormatError: " +
           std::string(e.what());
  }
  if (const ordered_json* groups = login_groups(dump)) {
    if (auto secret = secret_below(*groups, "\"LogGp\"")) {
      return "a password member was left below " + *secret;
    }
  }
  if (!same_document(without_login_groups(before_login), without_login_groups(dump))) {
    return "clean_login_groups changed the dump outside \"LogGp\"";
  }
  if (auto written = check_written(dump)) return "cleaned: " + *written;

  const ordered_json before_privileges = dump;
  try {
    inject_privileges(dump, kAdminPages, kUserPages);
  } catch (const DumpFormatError&) {
    if (!same_document(before_privileges, dump)) {
      return "inject_privileges failed and left the dump changed";
    }
    return std::nullopt;
  } catch (const std::exception& e) {
    return "inject_privileges threw something other than DumpFormatError: " + std::string(e.what());
  }
  const ordered_json& groups = *login_groups(dump);
  if (groups[1].value("Page", "") != kAdminPages || groups[2].value("Page", "") != kUserPages) {
    return "inject_privileges did not set both page lists";
  }
  if (auto written = check_written(dump)) return "with privileges: " + *written;
  return std::nullopt;
}

}  // namespace cpe::fuzz
