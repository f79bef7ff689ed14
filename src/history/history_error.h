// Why the history could not be read or written, in words a technician can act on ("cannot
// create /srv/history: Permission denied").
#pragma once

#include <stdexcept>

namespace cpe {

class HistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace cpe
