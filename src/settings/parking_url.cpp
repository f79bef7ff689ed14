#include "settings/parking_url.h"

#include <algorithm>
#include <cctype>

namespace cpe {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Why `c` makes the URL unsafe for the router's shell, or nullopt.
std::optional<std::string> character_problem(unsigned char c) {
  if (c == ' ') return "it holds a blank";
  if (c < 0x20 || c == 0x7f) return "it holds a control character";
  if (kUrlUnsafeCharacters.find(static_cast<char>(c)) != std::string_view::npos) {
    return std::string("it holds the character ") + static_cast<char>(c);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parking_url_problem(std::string_view url) {
  for (const char c : url) {
    if (auto problem = character_problem(static_cast<unsigned char>(c))) return problem;
  }
  const std::size_t scheme_end = url.find("://");
  const std::string scheme =
      lower(url.substr(0, scheme_end == std::string_view::npos ? 0 : scheme_end));
  if (scheme != "http" && scheme != "https") return "it is not an http:// or https:// URL";
  const std::string_view rest = url.substr(scheme_end + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host;
  std::string_view after_host;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return "its IPv6 address has no closing ]";
    host = authority.substr(1, close - 1);
    after_host = authority.substr(close + 1);
  } else {
    const std::size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    after_host = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
  }
  if (host.empty()) return "it names no host";
  if (!after_host.empty()) {
    const std::string_view port = after_host.substr(1);
    const bool digits =
        after_host.front() == ':' && !port.empty() && port.size() <= 5 &&
        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535) {
      return "its port is not a number from 1 to 65535";
    }
  }
  return std::nullopt;
}

}  // namespace cpe
