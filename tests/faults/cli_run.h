// `cpe-configure run` of a fault rig: the binary started in the case's folder, with the router
// password in the variable it is told to read, and what it printed, showed and kept.
#pragma once

#include <string>
#include <vector>

#include "fault_cases.h"

namespace cpe::testing {

// The exit status cpe-configure promises for each way a run ends.
int exit_status_of(RunOutcome outcome);

struct CliRun {
  int exit_code = -1;
  std::string out;
  std::string err;
  std::string message_pane;
  std::vector<std::string> transcripts;

  std::vector<NamedOutput> outputs() const;
};

// The command line of the rig's run (started through `env -C folder`); the password is read from
// the variable CPE_FAULT_PASSWORD.
std::vector<std::string> cli_run_argv(const RunFolder& folder, const FaultRig& rig,
                                      const Scenario& scenario);

// Runs it to its end; `extra_env` ("NAME=value") is added to the environment.
CliRun run_cli(const RunFolder& folder, const FaultRig& rig, const Scenario& scenario,
               const std::vector<std::string>& extra_env = {});

}  // namespace cpe::testing
