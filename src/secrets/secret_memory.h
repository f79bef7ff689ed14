// Keeping the router password out of what can be read from the process after the fact: a core
// dump of the process, and buffers that held the password once it has been used.
#pragma once

#include <string>

namespace cpe {

// Makes the process non-dumpable and sets its core-file limit to 0, so that a crash or a signal
// writes no core file holding the password. The front ends call it before a password is read.
// Returns false when the system refused (the process then stays as it was).
bool keep_out_of_core_dumps();

// Overwrites the text's whole buffer (in a way the compiler keeps), a string moved from included,
// and empties it.
void wipe(std::string& secret);

// Wipes `secret` when it goes out of scope, however the scope is left.
// Appends `c` to `secret` without leaving a copy behind: when the buffer is full, the text moves
// to one twice as large and the old one is wiped (a plain append frees it as it is).
void append_secret(std::string& secret, char c);

class WipeOnExit {
 public:
  explicit WipeOnExit(std::string& secret) : secret_(secret) {}
  ~WipeOnExit() { wipe(secret_); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  std::string& secret_;
};

}  // namespace cpe
