#include "core/run_target.h"

#include "core/extraction.h"
#include "core/run_state.h"

namespace cpe {

void choose_layout(const RunTarget& target, RunState& state) {
  const ModelLayout& layout = target.layout();
  if (layout.names_host) state.broadband.hostname = clean_hostname(target.device->name);
  for (auto& [prefix, section] : layout_map(layout.sections)) {
    state.traversal_dict[prefix] = std::move(section);
  }
}

}  // namespace cpe
