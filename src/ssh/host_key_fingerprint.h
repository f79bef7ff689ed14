// The host key fingerprint as OpenSSH shows it, so that a technician can compare what the tool
// logged with what `ssh` or `ssh-keygen -l` print.
#pragma once

#include <cstddef>
#include <string>

namespace cpe {

// "SHA256:" followed by the unpadded standard base64 of the 32-byte SHA-256 `digest`.
std::string sha256_fingerprint(const unsigned char* digest, std::size_t length);

}  // namespace cpe
