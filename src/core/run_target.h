// What a run configures: the template version of the sheet and the device model's row. Each front
// end turns the operator's texts into a target at its edge (with its own error for a name it does
// not know); nothing below it looks a model up by its name again.
#pragma once

#include "core/models.h"

namespace cpe {

struct RunState;

struct RunTarget {
  Practice practice = Practice::v4;
  const DeviceProfile* device = kDeviceProfiles.data();  // a row of kDeviceProfiles, never null

  constexpr const ModelLayout& layout() const { return device->layout(practice); }
};

// The other template version: what the sheet check tries when the chosen one reads badly.
constexpr Practice other_practice(Practice practice) {
  return practice == Practice::v4 ? Practice::v3 : Practice::v4;
}

// Writes the target's layout into `state.traversal_dict` (adding and replacing entries) and, for
// a layout that names the host, sets the broadband host name from the device model.
void choose_layout(const RunTarget& target, RunState& state);

}  // namespace cpe
