// A sheet check on its own, as `cpe-configure check` and the window's "Check Sheet" carry it out:
// the sheet read as a run reads it, then checked in memory against the built-in router model,
// with the cells behind every command and finding. No router is contacted.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/run_target.h"
#include "run/cancellation.h"
#include "run/explanation.h"
#include "run/run_job.h"
#include "run/sheet_check.h"
#include "settings/settings.h"

namespace cpe {

struct SheetCheckRequest {
  RunTarget target;
  std::string sheet_source;  // as the technician gave it: the opener's argument
  std::string document_id;   // the id the reader is asked for
  std::string page;
};

struct SheetCheckJob {
  // completed (no problems), sheet_problems, no_data, sheet_http_error, cancelled or failed.
  RunOutcome outcome = RunOutcome::completed;
  std::string error;  // what went wrong when the sheet could not be read
  RunExplanation explanation;
  SheetCheck check;
};

// Reads the sheet through `open_sheet` (`tell_operator` gets the Google sign-in's lines) and
// checks it. A stop request through `cancel` (may be null) ends the sign-in wait and the sheet
// request. Never throws for a sheet that cannot be read: the outcome and error say why.
SheetCheckJob check_sheet_job(const SheetCheckRequest& request, const SheetOpener& open_sheet,
                              const std::function<void(const std::string&)>& tell_operator,
                              const Settings& settings, const RouterModelFn& router_model,
                              const std::shared_ptr<const CancelToken>& cancel = nullptr);

}  // namespace cpe
