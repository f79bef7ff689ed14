// What kept a connection to the router from being made, and the text that tells the technician
// what to do about it. The window and the command line show the same text, after "An error
// occurred: ".
#pragma once

#include <string>

namespace cpe {

enum class ConnectFailure {
  other,              // the SSH client's own text
  nothing_listening,  // the router's address refused the connection to that port
  not_ssh,            // something took the connection but does not speak SSH
  no_answer,          // no answer within the connect time-out
  login_refused,      // the router refused the user or password
  host_key_refused,   // the router's host key is not the one the run must meet; no password sent
};

// The text for a failure to connect to `address` port `port` with a connect time-out of
// `timeout_s` seconds: a hint for nothing listening, not SSH and no answer, `detail` (the
// client's own text) for the others.
std::string connect_failure_text(ConnectFailure failure, const std::string& address,
                                 const std::string& port, double timeout_s,
                                 const std::string& detail);

}  // namespace cpe
