// Runs as a front end would hand them to the history: a job-form report, a dump before clearing
// and one after, with a secret in every place the history must empty.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "history/run_record.h"

namespace cpe::testing {

// Every value the history must never hold, each named as the dumps name it.
inline const std::vector<std::string> kSecretValues = {
    "acs-pw-3141",  "pppoe-pw-2718", "sip-pw-1618",     "wifi-psk-5772", "wifi-pass-6626",
    "wep-key-1414", "tls-priv-1732", "radius-sec-2236", "admin-pw-9999", "option-pw-4669"};

// A dump in the shape of the router's ROM-D, with `serial` and one secret under each secret name.
inline std::string dump_with_secrets(const std::string& serial, const std::string& ssid) {
  return R"({
  "DeviceInfo": {"SerialNumber": ")" +
         serial + R"(", "ModelName": "AX7501-B0"},
  "ManagementServer": {"URL": "http://acs.isp.test", "Username": "cpe", "Password": "acs-pw-3141"},
  "PPP": {"Interface": [{"Username": "customer@isp", "Password": "pppoe-pw-2718"}]},
  "Services": {"VoiceService": [{"SIP": {"Client": [{"AuthUserName": "4930", "AuthPassword": "sip-pw-1618"}]}}]},
  "WiFi": {
    "SSID": [{"SSID": ")" +
         ssid + R"("}],
    "AccessPoint": [{"Security": {"ModeEnabled": "WPA2-Personal", "PreSharedKey": "wifi-psk-5772",
                                  "KeyPassphrase": "wifi-pass-6626", "WEPKey": "wep-key-1414",
                                  "X_ZYXEL_PSK": {"Value": "wifi-psk-5772"}}}]
  },
  "Security": {"Certificate": [{"PrivateKey": "tls-priv-1732"}]},
  "RADIUS": {"Client": [{"Secret": "radius-sec-2236"}]},
  "Users": {"User": [{"Username": "admin", "DefaultPassword": "admin-pw-9999"}]}
})";
}

inline std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day, int hour,
                                                 int minute, int second = 0) {
  using namespace std::chrono;
  return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) +
         seconds(second);
}

// A run of the AX 7501 at `router` that began at `started`; its RUN-ID names `workstation` and
// the 8 hex digits of `number`.
inline RunRecord sample_run(const std::string& workstation, unsigned number,
                            std::chrono::system_clock::time_point started,
                            const std::string& router = "192.168.1.1") {
  char hex[9] = {};
  std::snprintf(hex, sizeof hex, "%08x", number);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(started);
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &fields);
  RunRecord run;
  run.run_id = std::string(stamp) + "-" + workstation + "-" + hex;
  run.started = started;
  run.ended = started + std::chrono::seconds(95);
  run.report_json = R"({"report_format": 2, "router": ")" + router +
                    R"(", "port": 22, "user": "root", "practice": "Best Practice V4",
    "device": "Zyxel AX 7501", "sheet": "examples/customer-4711.csv", "page": "cpe-config",
    "outcome": "completed", "exit_status": 0, "error": "", "router_state": "configured",
    "problem_list": [{"kind": "refused", "command": "cfg voip edit --AuthPassword option-pw-4669 --Enable 1"}],
    "started": "2024-05-01T09:30:12Z", "seconds": 95.0})";
  run.os_user = "tech";
  run.workstation = workstation;
  run.router = router;
  run.port = "22";
  run.device = "Zyxel AX 7501";
  run.practice = "Best Practice V4";
  run.sheet = "examples/customer-4711.csv";
  run.outcome = "completed";
  run.router_state = "configured";
  run.host_key = "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s";
  run.router_serial = "S212Y31000" + std::to_string(number % 10);
  run.sheet_sha256 = std::string(64, 'a');
  run.before_dump = DumpSource::from_text(dump_with_secrets(*run.router_serial, "Customer"));
  run.after_dump = DumpSource::from_text(dump_with_secrets(*run.router_serial, ""));
  return run;
}

}  // namespace cpe::testing
