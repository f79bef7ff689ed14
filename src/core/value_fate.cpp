#include "core/value_fate.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>
#include <vector>

#include "core/run_state.h"
#include "core/section_text.h"
#include "core/text_forms.h"

namespace cpe {
namespace {

constexpr std::array<std::string_view, 4> kTrueWords = {"true", "1", "ja", "yes"};
constexpr std::array<std::string_view, 9> kFalseWords = {"false", "0",   "null", "nil", "none",
                                                         "-1",    "nei", "nyet", "no"};
constexpr std::array<std::string_view, 4> kNothingGiven = {"", "n/a", "zyxeldefault",
                                                           "zyxeldefault/notconfigured"};

// Values of the forms the translators read: words, numbers, addresses, names, URLs.
constexpr std::array<std::string_view, 22> kTrials = {"true",        "TRUE",
                                                      "false",       "FALSE",
                                                      "1",           "0",
                                                      "yes",         "on",
                                                      "off",         "x",
                                                      "10",          "1 1",
                                                      "192.0.2.1",   "10.0.0.0/8",
                                                      "example.net", "http://x.example/",
                                                      "auto",        "Standard",
                                                      "standard",    "LAN",
                                                      "LAN/WLAN",    "Hostname + Interface"};

template <std::size_t N>
bool is_one_of(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// What `translator` gives for `text` in place of the value's customer value.
std::string trial(Translator translator, const Value& value, std::string_view text,
                  const RunState& before) {
  RunState state = before;
  state.set_console(nullptr);
  const Value tried =
      value.is_pair() ? Value(std::string(text), value.comment()) : Value(std::string(text));
  try {
    return translator(tried, state);
  } catch (const std::exception&) {
    // A form this translator cannot take: it gives nothing for it.
    return {};
  }
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "\"true\"" or "\"true\" or \"1\"" or "\"true\", \"1\" or \"yes\"".
std::string either(const std::vector<std::string_view>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += quoted(words[i]);
  }
  return out;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

template <std::size_t N>
std::vector<std::string_view> words_giving(const std::array<std::string_view, N>& words,
                                           const std::string& wanted, Translator translator,
                                           const Value& value, const RunState& before) {
  std::vector<std::string_view> giving;
  for (const std::string_view word : words) {
    if (trial(translator, value, word, before) == wanted) giving.push_back(word);
  }
  return giving;
}

}  // namespace

std::optional<std::string> value_fate(Translator translator, const Value& value,
                                      const RunState& before, const std::string& fragment) {
  const std::string& cell = value.is_pair() ? value.customer_value() : value.text();
  const std::string word = text::cleaned(cell);
  if (fragment.empty()) {
    if (is_one_of(kNothingGiven, word) || is_one_of(kFalseWords, word)) return std::nullopt;
    const bool gives_text = std::any_of(kTrials.begin(), kTrials.end(), [&](std::string_view t) {
      return !trial(translator, value, t, before).empty();
    });
    if (!gives_text) return std::nullopt;
    return quoted(cell) + " gave no command";
  }
  const bool says_yes = is_one_of(kTrueWords, word);
  const bool says_no = is_one_of(kFalseWords, word);
  if (!says_yes && !says_no) return std::nullopt;
  // A switch: "true" gives some text, and some false word gives other text.
  const std::string on = trial(translator, value, "true", before);
  if (on.empty()) return std::nullopt;
  std::vector<std::string_view> off_words;
  std::vector<std::string> offs;
  for (const std::string_view false_word : kFalseWords) {
    std::string off = trial(translator, value, false_word, before);
    if (off.empty() || off == on) continue;
    off_words.push_back(false_word);
    offs.push_back(std::move(off));
  }
  if (offs.empty()) return std::nullopt;
  const std::string shown = trimmed(without_value_marks(fragment));
  if (says_yes && std::find(offs.begin(), offs.end(), fragment) != offs.end()) {
    return quoted(cell) + " gives " + shown + " (only " +
           either(words_giving(kTrueWords, on, translator, value, before)) + " turns it on)";
  }
  if (says_no && fragment == on) {
    return quoted(cell) + " gives " + shown + " (only " + either(off_words) + " turns it off)";
  }
  return std::nullopt;
}

}  // namespace cpe
