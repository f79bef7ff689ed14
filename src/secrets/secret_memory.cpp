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
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace cpe
