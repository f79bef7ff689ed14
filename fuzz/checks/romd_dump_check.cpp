#include "fuzz/checks/romd_dump_check.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "core/dump_tree_reader.h"
#include "core/json_writer.h"
#include "core/romd_dump.h"

namespace cpe::fuzz {
namespace {

using nlohmann::ordered_json;

// Page lists as the privilege composer makes them, with a slash and text outside ASCII.
constexpr std::string_view kAdminPages = "Backup\\/Restore,Firmware Upgrade,Réglages";
constexpr std::string_view kUserPages = "Status,Wi-Fi,Système";

// nlohmann's digits of a whole number it read as one.
std::string digits_of(const ordered_json& number) {
  char buffer[24];
  const auto result =
      number.is_number_unsigned()
          ? std::to_chars(buffer, buffer + sizeof buffer, number.get<std::uint64_t>())
          : std::to_chars(buffer, buffer + sizeof buffer, number.get<std::int64_t>());
  return std::string(buffer, result.ptr);
}

// Whether nlohmann holds these digits as an integer: signed 64 bits when negative, unsigned
// otherwise.
bool fits_64_bits(std::string_view digits) {
  const char* end = digits.data() + digits.size();
  if (digits.starts_with('-')) {
    std::int64_t value = 0;
    return std::from_chars(digits.data(), end, value).ec == std::errc();
  }
  std::uint64_t value = 0;
  return std::from_chars(digits.data(), end, value).ec == std::errc();
}

// Our tree against nlohmann's reading of the same text, exactly: whole numbers by their digits
// (nlohmann takes one beyond 64 bits for a double, where we keep the digits), fractional numbers
// by value and sign, members in order. Depth is bounded by the reader's limit.
bool same_as_nlohmann(const DumpValue& ours, const ordered_json& theirs) {
  switch (ours.kind()) {
    case DumpKind::null:
      return theirs.is_null();
    case DumpKind::boolean:
      return theirs.is_boolean() && theirs.get<bool>() == ours.boolean();
    case DumpKind::integer: {
      if (theirs.is_number_integer()) return digits_of(theirs) == ours.integer_digits();
      // nlohmann reads a whole number beyond 64 bits as the nearest double.
      const std::string_view digits = ours.integer_digits();
      if (!theirs.is_number_float() || fits_64_bits(digits)) return false;
      double nearest = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), nearest);
      return nearest == theirs.get<double>();
    }
    case DumpKind::fraction:
      return theirs.is_number_float() && theirs.get<double>() == ours.fraction() &&
             std::signbit(theirs.get<double>()) == std::signbit(ours.fraction());
    case DumpKind::text:
      return theirs.is_string() && theirs.get_ref<const std::string&>() == ours.text();
    case DumpKind::map: {
      if (!theirs.is_object() || theirs.size() != ours.size()) return false;
      auto member = theirs.begin();
      for (const DumpMember& mine : ours.members()) {
        if (member.key() != mine.key() || !same_as_nlohmann(mine.value, member.value())) {
          return false;
        }
        ++member;
      }
      return true;
    }
    case DumpKind::list: {
      if (!theirs.is_array() || theirs.size() != ours.size()) return false;
      for (std::size_t i = 0; i < ours.size(); ++i) {
        if (!same_as_nlohmann(ours.elements()[i], theirs[i])) return false;
      }
      return true;
    }
  }
  return false;
}

// Our reading of `text` must agree with nlohmann's: both refuse it, or both read the same
// document. Beyond our depth limit nlohmann is not asked.
Finding check_read(std::string_view text) {
  std::optional<DumpTree> ours;
  try {
    ours = read_dump_tree(std::string(text));
  } catch (const JsonReadError& e) {
    if (e.reason() == JsonReadError::Reason::too_deep) return std::nullopt;
    // nlohmann takes a NUL byte for the end of the text; Python's json and the reader refuse
    // what follows the document.
    const bool at_nul = e.reason() == JsonReadError::Reason::not_json && e.offset() < text.size() &&
                        text[e.offset()] == '\0';
    if (!at_nul && ordered_json::accept(text)) {
      return "the reader refused JSON that nlohmann reads: " + std::string(e.what());
    }
    return std::nullopt;
  }
  ordered_json theirs;
  try {
    theirs = ordered_json::parse(text);
  } catch (const ordered_json::exception& e) {
    return "the reader took text that nlohmann refuses: " + std::string(e.what());
  }
  if (!same_as_nlohmann(ours->root(), theirs)) {
    return "the reader and nlohmann read different documents";
  }
  return std::nullopt;
}

// The path below "LogGp" of the first member keyed like a password, or nothing.
std::optional<std::string> secret_below(const DumpValue& data, const std::string& path) {
  for (const DumpMember& member : data.members()) {
    for (std::string_view key : kLoginSecretKeys) {
      if (member.key() == key) return path + " / \"" + std::string(member.key()) + "\"";
    }
    if (auto found =
            secret_below(member.value, path + " / \"" + std::string(member.key()) + "\"")) {
      return found;
    }
  }
  const auto elements = data.elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (auto found = secret_below(elements[i], path + " / " + std::to_string(i))) return found;
  }
  return std::nullopt;
}

Finding check_wifi_cleaned(const DumpTree& dump) {
  const DumpValue* wifi = dump.root().find("WiFi");
  if (!wifi) return std::nullopt;
  if (const DumpValue* ssids = wifi->find("SSID")) {
    for (const DumpValue& ssid : ssids->elements()) {
      const DumpValue* name = ssid.find("SSID");
      if (!name || !name->is_text() || !name->text().empty()) {
        return "a Wi-Fi network name was left in the dump";
      }
    }
  }
  if (const DumpValue* points = wifi->find("AccessPoint")) {
    for (const DumpValue& point : points->elements()) {
      const DumpValue* security = point.find("Security");
      if (!security) continue;
      for (std::string_view key : kWifiSecretKeys) {
        if (security->find(key)) return "a Wi-Fi key was left in the dump: " + std::string(key);
      }
    }
  }
  return std::nullopt;
}

// "X_ZYXEL_LoginCfg" / "LogGp" of the dump, or null when it has none.
const DumpValue* login_groups(const DumpTree& dump) {
  const DumpValue* login = dump.root().find("X_ZYXEL_LoginCfg");
  return login ? login->find("LogGp") : nullptr;
}

// The written form of the dump with "LogGp" taken out (the tree is changed).
std::string written_without_login_groups(DumpTree& dump) {
  if (DumpValue* login = dump.root().find("X_ZYXEL_LoginCfg")) {
    login->remove_members_if([](std::string_view key) { return key == "LogGp"; });
  }
  return write_json(dump.root());
}

Finding check_written(const DumpTree& dump) {
  std::string text;
  try {
    text = write_json(dump.root());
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
  if (!same_as_nlohmann(dump.root(), again)) {
    return "the written dump reads back as another document";
  }
  return std::nullopt;
}

// The dump as read and with clean_wifi applied; nothing when either step refuses it.
std::optional<DumpTree> read_and_clean_wifi(std::string_view answer) {
  try {
    DumpTree dump = parse_romd_dump(std::string(answer));
    clean_wifi(dump);
    return dump;
  } catch (const DumpFormatError&) {
    return std::nullopt;
  }
}

}  // namespace

Finding check_romd_dump(std::string_view answer) {
  if (auto read = check_read(answer)) return read;

  DumpTree dump;
  try {
    dump = parse_romd_dump(std::string(answer));
  } catch (const DumpFormatError&) {
    return std::nullopt;
  } catch (const std::exception& e) {
    return "parse_romd_dump threw something other than DumpFormatError: " + std::string(e.what());
  }
  if (!dump.root().is_map()) return "parse_romd_dump returned a dump that is not a map";
  if (auto written = check_written(dump)) return "as read: " + *written;

  try {
    clean_wifi(dump);
  } catch (const DumpFormatError&) {
    return std::nullopt;  // the run ends here and saves nothing
  } catch (const std::exception& e) {
    return "clean_wifi threw something other than DumpFormatError: " + std::string(e.what());
  }
  if (auto left = check_wifi_cleaned(dump)) return left;

  try {
    clean_login_groups(dump);
  } catch (const DumpFormatError&) {
    return std::nullopt;
  } catch (const std::exception& e) {
    return "clean_login_groups threw something other than DumpFormatError: " +
           std::string(e.what());
  }
  if (const DumpValue* groups = login_groups(dump)) {
    if (auto secret = secret_below(*groups, "\"LogGp\"")) {
      return "a password member was left below " + *secret;
    }
  }
  {
    std::optional<DumpTree> before = read_and_clean_wifi(answer);
    std::optional<DumpTree> after = read_and_clean_wifi(answer);
    if (!before || !after) return "reading the same answer again gave another result";
    clean_login_groups(*after);
    if (written_without_login_groups(*before) != written_without_login_groups(*after)) {
      return "clean_login_groups changed the dump outside \"LogGp\"";
    }
  }
  if (auto written = check_written(dump)) return "cleaned: " + *written;

  const std::string before_privileges = write_json(dump.root());
  try {
    inject_privileges(dump, kAdminPages, kUserPages);
  } catch (const DumpFormatError&) {
    if (write_json(dump.root()) != before_privileges) {
      return "inject_privileges failed and left the dump changed";
    }
    return std::nullopt;
  } catch (const std::exception& e) {
    return "inject_privileges threw something other than DumpFormatError: " + std::string(e.what());
  }
  const auto groups = login_groups(dump)->elements();
  const DumpValue* admin = groups[1].find("Page");
  const DumpValue* user = groups[2].find("Page");
  if (!admin || !user || admin->text() != kAdminPages || user->text() != kUserPages) {
    return "inject_privileges did not set both page lists";
  }
  if (auto written = check_written(dump)) return "with privileges: " + *written;
  return std::nullopt;
}

}  // namespace cpe::fuzz
