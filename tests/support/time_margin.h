// How long a test allows for something the program promises to do quickly, measured from the
// event it follows: the promised time, stretched when the machine is busy (other builds and test
// runs share it), so that a loaded machine does not fail a sound build while a stop that waits
// for a time-out of many seconds still fails.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace cpe::testing {

// The 1-minute load average per core, from 1 to 3.
inline double load_factor() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  if (!(in >> load)) return 1.0;
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  return std::clamp(load / static_cast<double>(cores > 0 ? cores : 1), 1.0, 3.0);
}

template <class Rep, class Period>
std::chrono::milliseconds with_load_margin(std::chrono::duration<Rep, Period> promised) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(promised);
  return std::chrono::milliseconds(
      static_cast<std::chrono::milliseconds::rep>(static_cast<double>(ms.count()) * load_factor()));
}

}  // namespace cpe::testing
