#include "wiring/real_services.h"

#include <functional>
#include <string>
#include <utility>

#include "emulator/emulator_device.h"
#include "sheets/sheet_source.h"
#include "ssh/ssh_device.h"
#include "ssh/system_address_lookup.h"

namespace cpe {

JobServices real_services(const Settings& settings, const std::shared_ptr<CancelToken>& cancel,
                          std::shared_ptr<JobHostKey> host_key) {
  JobServices services;
  services.settings = settings;
  services.cancel = cancel;
  services.keep_unsaved_dumps = true;
  SshOptions ssh = ssh_options_from(settings);
  if (cancel) ssh.stop_requested = [cancel] { return cancel->cancelled(); };
  if (host_key) {
    ssh.check_host_key = [host_key](const std::string& fingerprint) {
      host_key->check(fingerprint);
    };
    services.host_key = std::move(host_key);
  }
  services.connect = make_ssh_connect(std::move(ssh));
  services.router_model = make_router_model;
  services.open_sheet = real_sheet_opener(settings);
  return services;
}

SheetOpener real_sheet_opener(const Settings& settings) {
  return [settings](const std::string& address, std::function<void(const std::string&)> tell) {
    return open_sheet(address, settings, std::move(tell));
  };
}

std::vector<std::string> system_lookup(const std::string& name, double timeout_s) {
  return system_address_lookup(name, timeout_s);
}

}  // namespace cpe
