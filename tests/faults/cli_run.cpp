#include "cli_run.h"

#include "support/child_process.h"

namespace cpe::testing {

int exit_status_of(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::completed:
      return 0;
    case RunOutcome::failed:
      return 1;
    case RunOutcome::connect_failed:
      return 3;
    case RunOutcome::no_data:
      return 4;
    case RunOutcome::sheet_http_error:
      return 5;
    case RunOutcome::cancelled:
      return 6;
    case RunOutcome::completed_with_problems:
      return 7;
    case RunOutcome::sheet_problems:
      return 8;
  }
  return -1;
}

std::vector<NamedOutput> CliRun::outputs() const {
  std::vector<NamedOutput> all = {{"standard output", out}, {"standard error", err}};
  for (std::size_t i = 0; i < transcripts.size(); ++i) {
    all.push_back({"transcript " + std::to_string(i), transcripts[i]});
  }
  return all;
}

std::vector<std::string> cli_run_argv(const RunFolder& folder, const FaultRig& rig,
                                      const Scenario& scenario) {
  std::vector<std::string> argv = {"env",
                                   "-C",
                                   folder.path().string(),
                                   CPE_CONFIGURE,
                                   "run",
                                   "--practice",
                                   "V4",
                                   "--device",
                                   "AX7501",
                                   "--router",
                                   "127.0.0.1",
                                   "--port",
                                   rig.port(),
                                   "--sheet",
                                   rig.sheet_address(),
                                   "--save",
                                   rig.save_path().string(),
                                   "--password-env",
                                   "CPE_FAULT_PASSWORD",
                                   "--verbose"};
  if (scenario.privileges) argv.push_back("--privileges");
  // A page is typed for a Google sheet only: with a CSV file it is refused.
  if (rig.google()) {
    argv.push_back("--page");
    argv.push_back(scenario.page);
  }
  return argv;
}

CliRun run_cli(const RunFolder& folder, const FaultRig& rig, const Scenario& scenario,
               const std::vector<std::string>& extra_env) {
  std::vector<std::string> env = {"CPE_FAULT_PASSWORD=" + scenario.typed_password};
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  CliRun run;
  const auto stderr_path = folder / "stderr.txt";
  const RunResult result = run_program(cli_run_argv(folder, rig, scenario), env,
                                       std::chrono::seconds(60), stderr_path.string());
  run.exit_code = result.exit_code;
  run.out = result.out;
  run.err = read_text(stderr_path);
  fs::remove(stderr_path);
  run.message_pane = message_pane_of(run.out);
  run.transcripts = folder.transcripts();
  return run;
}

}  // namespace cpe::testing
