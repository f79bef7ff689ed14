#include "ssh/host_key_fingerprint.h"

namespace cpe {

std::string sha256_fingerprint(const unsigned char* digest, std::size_t length) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "SHA256:";
  for (std::size_t i = 0; i < length; i += 3) {
    const std::size_t left = length - i;
    const unsigned long group = (static_cast<unsigned long>(digest[i]) << 16) |
                                (left > 1 ? static_cast<unsigned long>(digest[i + 1]) << 8 : 0) |
                                (left > 2 ? static_cast<unsigned long>(digest[i + 2]) : 0);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    if (left > 1) out += kAlphabet[(group >> 6) & 63];
    if (left > 2) out += kAlphabet[group & 63];
  }
  return out;
}

}  // namespace cpe
