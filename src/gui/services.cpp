#include "gui/services.h"

#include <memory>
#include <string>

#include "sheets/sheet_source.h"
#include "ssh/ssh_device.h"

namespace cpe {

WindowServices make_services(const Settings& settings) {
  WindowServices services;
  services.settings = settings;
  const SshOptions ssh = ssh_options_from(settings);
  services.connect = [ssh](const std::string& address, const std::string& port,
                           const std::string& user,
                           const std::string& password) -> std::unique_ptr<Device> {
    return SshDevice::connect(address, port, user, password, ssh);
  };
  services.open_sheet = [settings](const std::string& address,
                                   std::function<void(const std::string&)> tell_operator) {
    return open_sheet(address, settings, std::move(tell_operator));
  };
  return services;
}

}  // namespace cpe
