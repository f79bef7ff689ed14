// The run's console lines that carry a bare value (the router's address, an answer's length, the
// save path ...) are written bare, as the run's diagnostics have always been. A front end that
// shows them to a person switches labels on for its stream: each such line then begins with
// what the value is ("port: 22").
#pragma once

#include <ostream>
#include <string_view>

namespace cpe {

// From now on ConsoleLabel writes its name on `console`.
void show_console_labels(std::ostream& console);

struct ConsoleLabel {
  std::string_view name;
};

// Writes `label.name` and ": " when labels are shown on `out`, else nothing.
std::ostream& operator<<(std::ostream& out, ConsoleLabel label);

}  // namespace cpe
