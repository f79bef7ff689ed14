#include "secrets/secret_memory.h"

#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace cpe {

bool keep_out_of_core_dumps() {
  const rlimit none{0, 0};
  bool kept = setrlimit(RLIMIT_CORE, &none) == 0;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The sanitizers' leak check attaches to the process the way a debugger does, which a
  // non-dumpable process refuses; their builds keep only the core-file limit.
  kept = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && kept;
#endif
  return kept;
}

void wipe(std::string& secret) {
  // The whole buffer, not only the text's length: a string moved from keeps its short text in
  // place with a length of 0, and a shortened one keeps its old tail.
  explicit_bzero(secret.data(), secret.capacity());
  secret.clear();
}

void append_secret(std::string& secret, char c) {
  if (secret.size() == secret.capacity()) {
    std::string larger;
    larger.reserve(2 * secret.capacity() + 1);
    larger.assign(secret);
    wipe(secret);
    secret.swap(larger);
  }
  secret.push_back(c);
}

}  // namespace cpe
