// Many routers in one go: a jobs file with one run per line, carried out up to N at a time,
// each with its own state, connection and transcript, and a report of how each ended.
#pragma once

#include "cli/batch_pool.h"
#include "cli/batch_report.h"
#include "cli/jobs_file.h"
