#include "wiring/utc_stamp.h"

#include "sheets/utc_time.h"

namespace cpe {

std::string utc_stamp(std::chrono::system_clock::time_point time) {
  return format_utc_timestamp(std::chrono::floor<std::chrono::microseconds>(time));
}

}  // namespace cpe
