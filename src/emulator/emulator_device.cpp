#include "emulator/emulator_device.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace cpe {

EmulatorDevice::EmulatorDevice(EmulatorOptions options) : router_(std::move(options)) {}

void EmulatorDevice::require_open(const std::string& command) const {
  if (closed_)
    throw DeviceError("the connection to the emulated router is closed; not sent: " + command);
}

std::string EmulatorDevice::exec(const std::string& command) {
  require_open(command);
  return router_.answer(command);
}

void EmulatorDevice::exec_detached(const std::string& command) {
  require_open(command);
  router_.answer(command);
}

ConnectFn make_emulator_connect(EmulatorOptions options) {
  return [options = std::move(options)](const std::string&, const std::string&, const std::string&,
                                        const std::string&) -> std::unique_ptr<Device> {
    return std::make_unique<EmulatorDevice>(options);
  };
}

std::unique_ptr<Device> make_router_model(const DeviceProfile& model) {
  EmulatorOptions options;
  options.model = &model;
  return std::make_unique<EmulatorDevice>(options);
}

}  // namespace cpe
