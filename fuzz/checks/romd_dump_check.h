// The ROM-D dump from the router's answer to the saved file: parse_romd_dump, clean_wifi,
// clean_login_groups, inject_privileges and write_json.
#pragma once

#include <string_view>

#include "fuzz/checks/finding.h"

namespace cpe::fuzz {

// Takes `answer` as the router's answer to "zycli cfgdump romd" and checks:
// - the dump reader refuses what nlohmann refuses and reads what nlohmann reads as the same
//   document (up to the reader's depth limit, beyond which it refuses; nlohmann's taking a NUL
//   byte for the end of the text aside);
// - every step returns or throws its own error type (DumpFormatError, JsonWriteError), nothing
//   else;
// - after clean_wifi no "WiFi" / "SSID" entry has a non-empty "SSID" and no access point's
//   "Security" holds a Wi-Fi key;
// - after clean_login_groups no map anywhere below "X_ZYXEL_LoginCfg" / "LogGp" holds one of the
//   five password keys, and nothing outside "LogGp" changed;
// - inject_privileges either sets both "Page" members or, when it throws, leaves the dump as it
//   was;
// - write_json's text of the cleaned dump parses back to the same document: the same members in
//   the same order, the same texts, numbers of the same kind and value (read back by nlohmann).
Finding check_romd_dump(std::string_view answer);

}  // namespace cpe::fuzz
