#include "wiring/preview_router.h"

#include "emulator/emulator_device.h"

namespace cpe {

ConnectFn preview_connect(const PreviewRouter& router) {
  EmulatorOptions options;
  options.model = router.device;
  options.wan_names = router.wan_names;
  options.accept_all = router.accept_all;
  if (!router.dump_file.empty()) options.dump_file = router.dump_file;
  return make_emulator_connect(std::move(options));
}

}  // namespace cpe
