// What the operator window needs from the rest of the program: the device connection, the sheet
// reader, the dump export and the settings. main wires the real adapters; tests wire fakes.
#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "ports/ports.h"
#include "run/configuration_run.h"
#include "settings/settings.h"

namespace cpe {

// Opens the sheet a run reads, given the Sheet Address text exactly as typed (a Google Sheets URL,
// a bare document id or the path of a local CSV file). `op` lets the reader talk to the operator
// (the browser consent of the Google sheet). Throws when the sheet cannot be opened.
using OpenSheetFn =
    std::function<std::unique_ptr<Sheet>(const std::string& sheet_address_text, Operator& op)>;

struct WindowServices {
  ConnectFn connect;
  OpenSheetFn open_sheet;
  // Empty: a run goes straight from the Log section to its closing lines.
  ExportStep export_dump;
  Settings settings;
  // The run's diagnostics, and the message pane's text for "Show Message" with the box not ticked.
  std::ostream* console = &std::cout;
};

}  // namespace cpe
