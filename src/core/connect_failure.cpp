#include "core/connect_failure.h"

#include <sstream>

namespace cpe {
namespace {

// 10, 0.5: as the technician wrote the time-out.
std::string seconds_text(double seconds) {
  std::ostringstream out;
  out << seconds;
  return out.str();
}

}  // namespace

std::string connect_failure_text(ConnectFailure failure, const std::string& address,
                                 const std::string& port, double timeout_s,
                                 const std::string& detail) {
  switch (failure) {
    case ConnectFailure::nothing_listening:
      return "nothing answers at " + address + " port " + port +
             ": is the router on and its SSH port right?";
    case ConnectFailure::not_ssh:
      return address + " port " + port + " does not answer as an SSH server: is the port right?";
    case ConnectFailure::no_answer:
      return address + " port " + port + " did not answer within " + seconds_text(timeout_s) +
             " s: is the router on and reachable?";
    case ConnectFailure::login_refused:
    case ConnectFailure::host_key_refused:
    case ConnectFailure::other:
      break;
  }
  return detail;
}

}  // namespace cpe
