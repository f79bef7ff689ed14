#include "gui/services.h"

#include <memory>

#include "gui/history_recording.h"
#include "wiring/real_services.h"
#include "wiring/sheet_access.h"

namespace cpe {

WindowServices make_services(const Settings& settings) {
  const JobServices real = real_services(settings, nullptr);
  WindowServices services;
  services.settings = settings;
  services.connect = real.connect;
  services.for_run = [](const Settings& at_start, const std::shared_ptr<CancelToken>& cancel) {
    return real_services(at_start, cancel);
  };
  services.router_model = real.router_model;
  services.open_sheet = real.open_sheet;
  services.sheet_sign_in_problem = sign_in_problem_of;
  services.record_run = window_history_recording();
  return services;
}

}  // namespace cpe
