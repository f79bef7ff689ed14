// The router emulator behind the Device port, in the same process: what a preview of a run
// talks to instead of a router. It records nothing itself; a preview wraps it to show the
// commands.
#pragma once

#include <memory>
#include <string>

#include "emulator/router_emulator.h"
#include "ports/ports.h"

namespace cpe {

class EmulatorDevice : public Device {
 public:
  explicit EmulatorDevice(EmulatorOptions options = {});

  std::string exec(const std::string& command) override;
  // Runs the command and drops its answer.
  void exec_detached(const std::string& command) override;
  // Empty: there is no host key in-process.
  std::string host_key_fingerprint() const override { return {}; }
  void close() override { closed_ = true; }

  const RouterEmulator& router() const { return router_; }

 private:
  void require_open(const std::string& command) const;

  RouterEmulator router_;
  bool closed_ = false;
};

// A connect function that ignores address, port, user and password and opens a fresh emulator
// with `options` on every call.
ConnectFn make_emulator_connect(EmulatorOptions options);

// A fresh emulator of the device model `model` with its factory configuration.
std::unique_ptr<Device> make_router_model(const DeviceProfile& model);

}  // namespace cpe
