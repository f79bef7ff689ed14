// The window's edge for the template version and the device: the texts of its two option menus,
// which list kPractices and kDevices, turned into the run's target.
#pragma once

#include <QString>

#include "core/run_target.h"

namespace cpe {

// The target the two menus' texts name. Throws std::logic_error for a text the tables do not hold
// (the menus offer none).
RunTarget chosen_target(const QString& practice, const QString& device);

}  // namespace cpe
