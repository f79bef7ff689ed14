#include "gui/services.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "gui/sheet_source.h"

namespace cpe {

// ---------------------------------------------------------------------------------------------
// TODO(merge): wire the real adapters here, and only here. The SSH client (src/ssh/), the Google
// Sheets and CSV readers (src/sheets/) and the dump export (src/run/dump_export.h) are not linked
// into this program yet. Until they are, a run ends at its first use of one of them with a message
// that says so: the connection fails with "SSH support is not built in yet", so nothing is ever
// sent to a device, and no run reports success.
// ---------------------------------------------------------------------------------------------
WindowServices make_services(const Settings& settings) {
  WindowServices services;
  services.settings = settings;

  services.connect = [](const std::string& /*address*/, const std::string& /*port*/,
                        const std::string& /*user*/,
                        const std::string& /*password*/) -> std::unique_ptr<Device> {
    throw ConnectError("SSH support is not built in yet");
  };

  OpenSheetFn open_csv = [](const std::string& path, Operator& /*op*/) -> std::unique_ptr<Sheet> {
    throw std::runtime_error("Reading the sheet from the CSV file " + path +
                             " is not built in yet");
  };
  OpenSheetFn open_google = [](const std::string& /*address*/,
                               Operator& /*op*/) -> std::unique_ptr<Sheet> {
    throw std::runtime_error("Google Sheets support is not built in yet");
  };
  services.open_sheet = choose_sheet_source(std::move(open_csv), std::move(open_google));

  services.export_dump = [](DeviceContext& /*ctx*/, const Grid& /*grid*/,
                            const RunInputs& /*inputs*/, RunState& /*state*/) {
    throw std::runtime_error("The ROM-D dump export is not built in yet");
  };
  return services;
}

}  // namespace cpe
