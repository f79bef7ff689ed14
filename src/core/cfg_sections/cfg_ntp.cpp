#include "core/cfg_sections/cfg_ntp.h"

#include <algorithm>

#include "core/run_state.h"
#include "core/section_text.h"
#include "core/text_forms.h"

namespace cpe::cfg_ntp {
namespace {

constexpr std::string_view kClearServers =
    "cfg time edit --NTPServer1 None --NTPServer2 None --NTPServer3 None --NTPServer4 None "
    "--NTPServer5 None";

bool is_separator(char c) {
  return c == ',' || c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

template <std::size_t N>
bool is_one_of(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

std::string disabled_ntp_entry(const Value& value, RunState& state) {
  // Never fails on the value's form: the warning is the whole point of the row.
  return disabled_ntp(value.is_pair() ? value.customer_value() : value.text(), state.ntp);
}

}  // namespace

std::string disabled_ntp(std::string_view /*text*/, State& state) {
  state.warnings.emplace_back("NTP is currently disabled in this version.");
  return {};
}

std::vector<std::string> split_ntp_entries(std::string_view text) {
  std::vector<std::string> entries;
  std::size_t at = 0;
  while (at < text.size()) {
    if (is_separator(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !is_separator(text[end])) ++end;
    const std::string_view piece = text.substr(at, end - at);
    if (text::contains(piece, ".")) entries.emplace_back(piece);
    at = end;
  }
  return entries;
}

std::string set_ntp(std::string_view text, const State& state) {
  if (state.console) *state.console << without_value_marks(text) << '\n';
  const std::string word = text::cleaned(text);
  if (is_one_of(true_strings, word)) return {};
  if (is_one_of(false_strings, word)) return std::string(kClearServers);
  const std::vector<std::string> servers = split_ntp_entries(text);
  if (servers.empty()) return {};
  std::string commands = std::string(kClearServers) + " cfg time edit";
  for (std::size_t i = 0; i < servers.size(); ++i) {
    commands += " --NTPServer" + std::to_string(i + 1) + " " + servers[i];
  }
  return commands;
}

TranslatorList ntp_functions4() {
  static constexpr Translator kList[] = {disabled_ntp_entry};
  return kList;
}

TranslatorList ntp_functions3() {
  static constexpr Translator kList[] = {disabled_ntp_entry};
  return kList;
}

}  // namespace cpe::cfg_ntp
