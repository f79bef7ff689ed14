#include "wiring/preview_router.h"

#include <stdexcept>

#include "emulator/emulator_device.h"
#include "emulator/router_model.h"

namespace cpe {

ConnectFn preview_connect(const PreviewRouter& router) {
  EmulatorOptions options;
  const std::optional<RouterModel> model = parse_router_model(router.device);
  if (!model) throw std::invalid_argument("no router model of the device " + router.device);
  options.model = *model;
  options.wan_names = router.wan_names;
  options.accept_all = router.accept_all;
  if (!router.dump_file.empty()) options.dump_file = router.dump_file;
  return make_emulator_connect(std::move(options));
}

}  // namespace cpe
