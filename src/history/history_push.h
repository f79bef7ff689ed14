// Sharing the history: its workstation branches pushed to one remote (the shop's server holds
// every workstation's branch), never fetched. The remote is a bare repository's path or a git
// URL; over ssh:// the SSH agent's keys sign in and the server's host key must be the one
// ~/.ssh/known_hosts holds. A branch the remote refuses stays here and goes with the next push.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "history/known_hosts.h"

namespace cpe {

struct PushOptions {
  std::filesystem::path known_hosts = user_known_hosts();
  // Asked now and then during a push; true ends it (the process is leaving).
  std::function<bool()> stop;
};

// The host and port of an ssh:// URL or an scp-like "user@host:path"; port 0 for a URL of
// another kind (a local path, file://).
struct RemoteHost {
  std::string host;
  int port = 0;
};
RemoteHost remote_host(const std::string& url);

// Pushes `branches` ("workstations/NAME") of `store` to `remote`. Throws HistoryError naming
// the reason: the remote cannot be reached, the host key is unknown or changed, the agent's keys
// are refused, the remote refuses a branch.
void push_branches(const HistoryStore& store, const std::string& remote,
                   const std::vector<std::string>& branches, const PushOptions& options = {});

}  // namespace cpe
