// The composition root both front ends share: a job's services with the program's real adapters.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

// The sheet reader of real_services: a local CSV file or Google Sheets, as `settings` say.
SheetOpener real_sheet_opener(const Settings& settings);

// The addresses `name` stands for, from the system's resolver (an AddressLookup), within
// `timeout_s` seconds.
std::vector<std::string> system_lookup(const std::string& name, double timeout_s);

}  // namespace cpe
