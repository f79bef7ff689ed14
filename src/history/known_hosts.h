// The SSH server of a history remote is trusted as OpenSSH trusts it: its host key must be the
// one ~/.ssh/known_hosts holds for it. An unknown or changed key refuses the push; nothing is
// ever added to the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cpe {

struct KnownHostCheck {
  enum class Verdict { known, unknown, changed, revoked };
  Verdict verdict = Verdict::unknown;
  std::string reason;  // for a refusal: what the technician should know
};

// The lines of a known_hosts file are matched as OpenSSH matches them: host patterns with * and ?,
// negated patterns, "[host]:port" for a port other than 22, hashed host names (|1|salt|hash),
// "@revoked" lines; "@cert-authority" lines are not used. `key_type` is the key's name
// ("ssh-ed25519", "ecdsa-sha2-nistp256", "ssh-rsa") and `key_blob` the key as the server sends it.
KnownHostCheck check_known_host(std::string_view known_hosts_text, const std::string& host,
                                int port, const std::string& key_type, std::string_view key_blob);

// The same for the file at `path`; a file that does not exist knows no host.
KnownHostCheck check_known_host_file(const std::filesystem::path& path, const std::string& host,
                                     int port, const std::string& key_type,
                                     std::string_view key_blob);

// ~/.ssh/known_hosts of this user.
std::filesystem::path user_known_hosts();

// The key's base64 text as a known_hosts line holds it, and back; empty for text that is not
// base64.
std::string base64_text(std::string_view bytes);
std::string base64_bytes(std::string_view text);

}  // namespace cpe
