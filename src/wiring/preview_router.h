// The router a preview talks to: the built-in router model in this process, set up as the
// technician asked (`cpe-configure preview --interfaces`, `--accept-all`, `--romd`).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models.h"
#include "ports/ports.h"

namespace cpe {

struct PreviewRouter {
  const DeviceProfile* device = kDeviceProfiles.data();  // its row of the device table
  // The WAN interfaces its factory configuration lists; the model's own when not given.
  std::optional<std::vector<std::string>> wan_names;
  bool accept_all = false;  // takes every command as a router of any firmware would
  std::string dump_file;    // the ROM-D dump it answers with; empty: its own
};

// A connect function that ignores address, port, user and password and opens a fresh router
// model as `router` describes on every call.
ConnectFn preview_connect(const PreviewRouter& router);

}  // namespace cpe
