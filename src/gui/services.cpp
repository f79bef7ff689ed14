#include "gui/services.h"

#include <memory>

#include "wiring/real_services.h"

namespace cpe {

WindowServices make_services(const Settings& settings) {
  const JobServices real = real_services(settings, nullptr);
  WindowServices services;
  services.settings = settings;
  services.connect = real.connect;
  services.connect_for_run = [settings](const std::shared_ptr<CancelToken>& cancel) {
    return real_services(settings, cancel).connect;
  };
  services.router_model = real.router_model;
  services.open_sheet = real.open_sheet;
  return services;
}

}  // namespace cpe
