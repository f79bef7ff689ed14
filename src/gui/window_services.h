// What the operator window needs from the rest of the program: the device connection, the sheet
// reader, the settings, the built-in router model of the sheet check, the console and where the
// inputs are remembered. main wires the real adapters; tests wire fakes.
#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "gui/run_recording.h"
#include "ports/ports.h"
#include "run/cancellation.h"
#include "run/configuration_run.h"
#include "run/run_job.h"
#include "settings/settings.h"

namespace cpe {

struct WindowServices {
  ConnectFn connect;
  // The services of one run or sheet check with the settings read at its start and its stop
  // token, which ends its connecting, login and waits for an answer; empty: `connect`,
  // `open_sheet` and `router_model` below with those settings.
  std::function<JobServices(const Settings&, const std::shared_ptr<CancelToken>&)> for_run;
  // Reads the settings at the start of each run and sheet check, so that a changed file counts
  // from the next run on; throws SettingsError. Empty: `settings` as they are.
  std::function<Settings()> read_settings;
  // Given the document id of the Sheet Address (sheet_document_id: a local file's path or a
  // Google Sheets document id), as the command line gives it.
  SheetOpener open_sheet;
  Settings settings;
  // What keeps the sheet from being signed in to, known before anything is connected, given the
  // settings read at the run's start and the document id (a Google sheet without credentials.json
  // or token.json in the settings folder); empty: nothing is checked.
  std::function<std::optional<std::string>(const Settings&, const std::string& document_id)>
      sheet_sign_in_problem;
  // The built-in router model the sheet is checked against before the router is cleared; empty:
  // no check.
  RouterModelFn router_model;
  // The run's diagnostics, and the message pane's text for "Show Message" with the box not ticked.
  std::ostream* console = &std::cout;
  // Recording the window's runs in the history of visits, given the settings read at a run's
  // start; empty, or nothing made for those settings (no history_dir): the run is not recorded.
  std::function<std::unique_ptr<RunRecording>(const Settings&)> record_run;
  // The INI file in which the window keeps its inputs from one start to the next (see
  // gui/remembered_inputs.h); empty: it starts with its defaults and keeps nothing.
  std::string remembered_inputs_file;
};

}  // namespace cpe
