#include "history/secret_members.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace cpe {
namespace {

constexpr std::array<std::string_view, 7> kSecretWords = {
    "password", "passphrase", "secret", "presharedkey", "psk", "wepkey", "privatekey"};

std::string lower_case(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool is_secret_member_name(std::string_view name) {
  const std::string lower = lower_case(name);
  return std::any_of(kSecretWords.begin(), kSecretWords.end(), [&lower](std::string_view word) {
    return lower.find(word) != std::string::npos;
  });
}

void remove_secret_values(DumpTree& tree) {
  const DumpValue removed = tree.make_text(kRemovedValue);
  std::vector<DumpValue*> pending = {&tree.root()};
  while (!pending.empty()) {
    DumpValue* value = pending.back();
    pending.pop_back();
    for (DumpMember& member : value->members()) {
      if (is_secret_member_name(member.key())) {
        member.value = removed;
      } else if (member.value.is_map() || member.value.is_list()) {
        pending.push_back(&member.value);
      }
    }
    for (DumpValue& element : value->elements()) {
      if (element.is_map() || element.is_list()) pending.push_back(&element);
    }
  }
}

std::string without_secret_options(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  bool secret_option_before = false;
  while (at < text.size()) {
    if (is_blank(text[at])) {
      out += text[at++];
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !is_blank(text[end])) ++end;
    const std::string_view word = text.substr(at, end - at);
    const bool option = word.size() > 2 && word.substr(0, 2) == "--";
    if (secret_option_before && !option) {
      out += kRemovedValue;
    } else {
      out += word;
    }
    secret_option_before = option && is_secret_member_name(word.substr(2));
    at = end;
  }
  return out;
}

void remove_secret_values(nlohmann::ordered_json& document) {
  std::vector<nlohmann::ordered_json*> pending = {&document};
  while (!pending.empty()) {
    nlohmann::ordered_json* value = pending.back();
    pending.pop_back();
    if (value->is_object()) {
      for (auto& [key, member] : value->items()) {
        if (is_secret_member_name(key)) {
          member = std::string(kRemovedValue);
        } else {
          pending.push_back(&member);
        }
      }
    } else if (value->is_array()) {
      for (auto& element : *value) pending.push_back(&element);
    } else if (value->is_string()) {
      const std::string& text = value->get_ref<const std::string&>();
      if (text.find("--") != std::string::npos) *value = without_secret_options(text);
    }
  }
}

}  // namespace cpe
