// Proof Key for Code Exchange (RFC 7636, method S256) and the random texts of the consent flow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cpe {

// base64url without padding (RFC 4648 section 5).
std::string base64url(std::string_view bytes);

// `byte_count` bytes from the operating system's cryptographic random source, as base64url.
// Throws GoogleAuthError when the source fails.
std::string random_urlsafe_text(std::size_t byte_count);

// A code verifier: 64 random bytes, 86 characters of the unreserved set.
std::string make_code_verifier();

// The S256 code challenge of `verifier`: base64url(SHA-256(verifier)).
std::string s256_code_challenge(std::string_view verifier);

}  // namespace cpe
