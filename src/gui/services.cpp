#include "gui/services.h"

#include <memory>
#include <string>

#include "emulator/emulator_device.h"
#include "sheets/sheet_source.h"
#include "ssh/ssh_device.h"

namespace cpe {

WindowServices make_services(const Settings& settings) {
  WindowServices services;
  services.settings = settings;
  services.connect = make_ssh_connect(ssh_options_from(settings));
  services.router_model = make_router_model;
  services.open_sheet = [settings](const std::string& address,
                                   std::function<void(const std::string&)> tell_operator) {
    return open_sheet(address, settings, std::move(tell_operator));
  };
  return services;
}

}  // namespace cpe
