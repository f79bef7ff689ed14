// The router's ROM-D dump between "zycli cfgdump romd" and the saved file: reading the answer,
// taking out the Wi-Fi network names and keys and the login groups' passwords, and writing the
// access privilege page lists into the admin and user login groups. Each step changes only the
// dump it is given; a step that throws leaves a dump that must not be saved.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/dump_tree.h"

namespace cpe {

// The device command whose standard output is the dump.
inline constexpr std::string_view kDumpCommand = "zycli cfgdump romd";

// The dump is not what the router prints for kDumpCommand, or lacks what a step needs. The
// message says where; it never quotes the dump, which holds the router's secrets.
class DumpFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Members below "X_ZYXEL_LoginCfg", "LogGp" that hold passwords or their hashes.
inline constexpr std::array<std::string_view, 5> kLoginSecretKeys = {
    "Password", "DefaultPassword", "DefaultGuiPassword", "shadow", "smbpasswd"};

// Members of each access point's "Security" map that hold Wi-Fi keys.
inline constexpr std::array<std::string_view, 3> kWifiSecretKeys = {"PreSharedKey", "WEPKey",
                                                                    "KeyPassphrase"};

// The most values (maps, lists, texts, numbers ... each counts one) a dump read for a comparison
// may hold (core/dump_to_compare.h).
inline constexpr std::size_t kMaxDumpValues = 4'000'000;

// The memory, in MiB, that reading a dump of `dump_bytes` may take: four times its size, rounded
// up to a whole MiB, plus 64 MiB. The reader counts what the text, the tree and its own stacks
// take as it goes, so the bound holds whatever the dump's shape (short keys, small maps, long
// lists), and a dense dump of a large router reads whatever its count of values.
std::size_t dump_memory_limit_mib(std::size_t dump_bytes);

// The largest saved dump, as write_json lays it out: past it the dump is not saved.
inline constexpr std::size_t kMaxSavedDumpBytes = std::size_t{256} << 20;

// "a map", "a list", "a text", "null", "true or false" or "a number": what a message says a value
// is where another was expected.
const char* dump_value_shape(const DumpValue& value);

// Reads the answer as one JSON document whose top is a map, keeping the members' order (a key
// given twice keeps its first place and its last value). Throws DumpFormatError for an empty
// answer, text that is not JSON (naming line and column), nesting deeper than kMaxDumpDepth
// levels, a tree that would take more memory than dump_memory_limit_mib allows ("the ROM-D dump
// would take more than N MiB of memory to read"), a number beyond the range of a double, and
// JSON whose top is not a map. The dump keeps the answer's
// text. `poll` is called every few ten thousand values and may throw to stop the read.
DumpTree parse_romd_dump(std::string answer, const std::function<void()>& poll = {});

// Removes every member keyed exactly `key_to_pop` (letter case counts) from every map in the
// subtree `data`, lists and lists of lists included. A removed member goes with its whole value;
// the values of the other members are visited in turn. Uses no recursion.
void recursive_popkey(DumpValue& data, std::string_view key_to_pop);
// The same for several keys in one walk: a member goes when its key is one of `keys_to_pop`,
// which is what one walk per key, one after another, leaves as well.
void recursive_popkey(DumpValue& data, std::span<const std::string_view> keys_to_pop);

// Empties "SSID" in every entry of "WiFi", "SSID" (adding it at the end of an entry without one)
// and removes kWifiSecretKeys from every "Security" map of "WiFi", "AccessPoint". Missing members
// are passed over. Throws DumpFormatError when the dump is not a map or one of these members has
// another shape (a "SSID" that is not a list of maps, a "Security" that is not a map, ...).
void clean_wifi(DumpTree& dump);

// Applies recursive_popkey with each of kLoginSecretKeys to "X_ZYXEL_LoginCfg", "LogGp". Passes
// over a dump without them. Throws DumpFormatError when the dump or "X_ZYXEL_LoginCfg" is not a
// map.
void clean_login_groups(DumpTree& dump);

// Sets "Page" of the second login group ("X_ZYXEL_LoginCfg", "LogGp", entry 1) to
// `admin_privilege` and of the third (entry 2) to `user_privilege`, replacing the member where it
// is and adding it at the end of the group where it is not. Throws DumpFormatError, with the
// dump unchanged, when either group is missing or is not a map.
void inject_privileges(DumpTree& dump, std::string_view admin_privilege,
                       std::string_view user_privilege);

}  // namespace cpe
