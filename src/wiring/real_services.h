// The composition root both front ends share: a job's services with the program's real adapters.
#pragma once

#include <memory>

#include "run/cancellation.h"
#include "run/run_job.h"
#include "settings/settings.h"

namespace cpe {

// SSH to the router as `settings` say (a stop through `cancel`, which may be null, ends the
// connecting, the login and a wait for an answer within a second), the sheet reader for a local
// CSV file or Google Sheets, and the built-in router model of the sheet check. With `host_key`
// (a batch job's), every connection checks the router's key against it before the login.
JobServices real_services(const Settings& settings, const std::shared_ptr<CancelToken>& cancel,
                          std::shared_ptr<JobHostKey> host_key = nullptr);

}  // namespace cpe
