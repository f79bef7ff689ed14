// The thirteen sections of a connected run, in their fixed order: gates, extraction, assembly,
// sending, warnings and ROM-D saves, through the device operations of one DeviceContext.
#pragma once

#include <string_view>

#include "core/grid_rows.h"
#include "core/run_state.h"
#include "run/configuration_run.h"
#include "run/device_ops.h"

namespace cpe {

inline constexpr std::string_view kIndexErrorWarning =
    "WARNING: Index error in set section! Some settings of this section were not sent.";

// Configures every section of the model `inputs.target.device` from `grid` with the layout already
// chosen into `state`. A section text cut short by an index error shows "WARNING: Index error in
// set section! Some settings of this section were not sent." in the message pane and is counted in
// ctx.problems. Exceptions of the device and the translators propagate.
void configure_sections(const RunInputs& inputs, const Grid& grid, RunState& state,
                        DeviceContext& ctx);

}  // namespace cpe
