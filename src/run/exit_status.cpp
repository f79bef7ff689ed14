#include "run/exit_status.h"

namespace cpe {

int exit_status(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::completed:
      return 0;
    case RunOutcome::completed_with_problems:
      return 7;
    case RunOutcome::sheet_problems:
      return 8;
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
  }
  return 1;
}

}  // namespace cpe
