// Ed25519 host keys made by ssh-keygen for zyxel-emulator's --host-key, each with its fingerprint
// as `ssh-keygen -l` prints it: a test knows beforehand which key the router will present.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/child_process.h"

namespace cpe::testing {

struct HostKeyFile {
  std::filesystem::path path;  // the private key, for --host-key
  std::string fingerprint;     // "SHA256:..."
};

// A new key at `path` (which must not exist yet). Fails the test when ssh-keygen cannot make it.
inline HostKeyFile make_host_key(const std::filesystem::path& path) {
  HostKeyFile key{path, ""};
  const auto made = run_program(
      {"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "cpe-test", "-f", path.string()});
  EXPECT_EQ(made.exit_code, 0) << "ssh-keygen (package openssh-client) could not make a key";
  const auto listed =
      run_program({"ssh-keygen", "-l", "-E", "sha256", "-f", path.string() + ".pub"});
  std::istringstream words(listed.out);
  std::string bits;
  words >> bits >> key.fingerprint;
  EXPECT_EQ(key.fingerprint.rfind("SHA256:", 0), 0u) << listed.out;
  return key;
}

}  // namespace cpe::testing
