#include "history/known_hosts.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace cpe {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) out.push_back(line.substr(start, at - start));
  }
  return out;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// OpenSSH's match_pattern: * any run, ? any one character, case-insensitive for host names.
bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string hmac_sha1(std::string_view key, std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &size);
  return std::string(reinterpret_cast<const char*>(digest), size);
}

// Whether the host field of a line (comma-separated patterns, or one hashed name) names
// `written`, the host as a line writes it ("host" or "[host]:port").
bool names_host(std::string_view field, const std::string& written) {
  if (field.substr(0, 3) == "|1|") {
    const std::vector<std::string_view> parts = split(field.substr(3), '|');
    if (parts.size() != 2) return false;
    const std::string salt = base64_bytes(parts[0]);
    const std::string hash = base64_bytes(parts[1]);
    return !salt.empty() && !hash.empty() && hmac_sha1(salt, written) == hash;
  }
  bool matched = false;
  for (std::string_view pattern : split(field, ',')) {
    const bool negated = !pattern.empty() && pattern.front() == '!';
    if (negated) pattern.remove_prefix(1);
    if (!glob_match(pattern, written)) continue;
    if (negated) return false;
    matched = true;
  }
  return matched;
}

}  // namespace

std::string base64_text(std::string_view bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                   reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<int>(bytes.size()));
  text.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  return text;
}

std::string base64_bytes(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return "";
  std::string bytes(3 * text.size() / 4 + 1, '\0');
  const int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                   reinterpret_cast<const unsigned char*>(text.data()),
                                   static_cast<int>(text.size()));
  if (size < 0) return "";
  std::size_t kept = static_cast<std::size_t>(size);
  // EVP_DecodeBlock counts the padding as zero bytes.
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --kept;
  bytes.resize(kept);
  return bytes;
}

KnownHostCheck check_known_host(std::string_view known_hosts_text, const std::string& host,
                                int port, const std::string& key_type, std::string_view key_blob) {
  const std::string written = port == 22 ? host : "[" + host + "]:" + std::to_string(port);
  const std::string key_text = base64_text(key_blob);
  bool other_key = false;
  bool known = false;
  std::size_t line_number = 0;
  std::size_t changed_line = 0;
  for (std::string_view line : split(known_hosts_text, '\n')) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields = words(line);
    if (fields.empty() || fields.front().front() == '#') continue;
    bool revoked = false;
    if (fields.front().front() == '@') {
      if (fields.front() == "@cert-authority") continue;
      if (fields.front() != "@revoked") continue;
      revoked = true;
      fields.erase(fields.begin());
    }
    if (fields.size() < 3 || !names_host(fields[0], written)) continue;
    const bool same_key = fields[1] == key_type && fields[2] == key_text;
    if (revoked) {
      if (same_key) {
        return {KnownHostCheck::Verdict::revoked, "the host key of " + written +
                                                      " is marked revoked in known_hosts (line " +
                                                      std::to_string(line_number) + ")"};
      }
      continue;
    }
    if (same_key) {
      known = true;
    } else if (fields[1] == key_type) {
      other_key = true;
      if (changed_line == 0) changed_line = line_number;
    }
  }
  if (known) return {KnownHostCheck::Verdict::known, ""};
  if (other_key) {
    return {KnownHostCheck::Verdict::changed,
            "the host key of " + written + " has changed: known_hosts (line " +
                std::to_string(changed_line) + ") holds another " + key_type +
                " key; the push was refused"};
  }
  return {KnownHostCheck::Verdict::unknown,
          "the host key of " + written + " (" + key_type +
              ") is not in known_hosts; connect once with ssh to check and add it"};
}

KnownHostCheck check_known_host_file(const std::filesystem::path& path, const std::string& host,
                                     int port, const std::string& key_type,
                                     std::string_view key_blob) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  KnownHostCheck check = check_known_host(text.str(), host, port, key_type, key_blob);
  if (check.verdict == KnownHostCheck::Verdict::unknown && !in) {
    check.reason += " (" + path.string() + " cannot be read)";
  }
  return check;
}

std::filesystem::path user_known_hosts() {
  const char* home = std::getenv("HOME");
  std::filesystem::path dir = home != nullptr && *home != '\0' ? home : "";
  if (dir.empty()) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
      dir = found->pw_dir;
    }
  }
  return dir / ".ssh" / "known_hosts";
}

}  // namespace cpe
