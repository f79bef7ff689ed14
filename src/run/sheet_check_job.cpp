#include "run/sheet_check_job.h"

#include "ports/ports.h"

namespace cpe {

SheetCheckJob check_sheet_job(const SheetCheckRequest& request, const SheetOpener& open_sheet,
                              const std::function<void(const std::string&)>& tell_operator,
                              const Settings& settings, const RouterModelFn& router_model,
                              const std::shared_ptr<const CancelToken>& cancel) {
  SheetCheckJob job;
  Grid grid;
  try {
    const std::unique_ptr<Sheet> sheet = open_sheet(request.sheet_source, tell_operator);
    if (cancel) sheet->watch_for_stop([cancel] { return cancel->cancelled(); });
    sheet->get_sheet_credentials();
    grid = sheet->read_sheet_grid(request.document_id, request.page);
  } catch (const SheetHttpError& e) {
    job.outcome = RunOutcome::sheet_http_error;
    job.error = e.what();
    return job;
  } catch (const RunCancelled& e) {
    job.outcome = RunOutcome::cancelled;
    job.error = e.what();
    return job;
  } catch (const std::exception& e) {
    job.outcome = RunOutcome::failed;
    job.error = e.what();
    return job;
  }
  if (grid.empty()) {
    job.outcome = RunOutcome::no_data;
    job.error = "No data found.";
    return job;
  }
  RunInputs inputs;
  inputs.target = request.target;
  RunOptions options;
  options.parking_space_acs_url = settings.parking_space_acs_url;
  job.check = check_sheet(inputs, grid, router_model, options, &job.explanation);
  job.outcome = job.check.problems == 0 ? RunOutcome::completed : RunOutcome::sheet_problems;
  return job;
}

}  // namespace cpe
