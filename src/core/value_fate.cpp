#include "core/value_fate.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <string>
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

// A trial's text as far as comparing needs it: whole when it is short, else its length and hash,
// so that a value whose text runs to hundreds of megabytes (a trust-domain list of millions of
// prefixes) is not held twice while it is compared.
class TrialText {
 public:
  explicit TrialText(std::string_view text)
      : size_(text.size()), hash_(std::hash<std::string_view>{}(text)) {
    if (text.size() <= kKeptWhole) text_ = std::string(text);
  }
  bool empty() const { return size_ == 0; }
  bool operator==(const TrialText& other) const {
    return size_ == other.size_ && hash_ == other.hash_ &&
           (size_ > kKeptWhole || text_ == other.text_);
  }

 private:
  static constexpr std::size_t kKeptWhole = std::size_t{64} * 1024;
  std::size_t size_;
  std::size_t hash_;
  std::string text_;
};

template <std::size_t N>
std::vector<std::string_view> words_giving(const std::array<std::string_view, N>& words,
                                           const TrialText& wanted, Translator translator,
                                           const Value& value, const RunState& before) {
  std::vector<std::string_view> giving;
  for (const std::string_view word : words) {
    if (TrialText(trial(translator, value, word, before)) == wanted) giving.push_back(word);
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
  const TrialText on(trial(translator, value, "true", before));
  if (on.empty()) return std::nullopt;
  std::vector<std::string_view> off_words;
  std::vector<TrialText> offs;
  for (const std::string_view false_word : kFalseWords) {
    TrialText off(trial(translator, value, false_word, before));
    if (off.empty() || off == on) continue;
    off_words.push_back(false_word);
    offs.push_back(std::move(off));
  }
  if (offs.empty()) return std::nullopt;
  const std::string shown = trimmed(without_value_marks(fragment));
  const TrialText given(fragment);
  if (says_yes && std::find(offs.begin(), offs.end(), given) != offs.end()) {
    return quoted(cell) + " gives " + shown + " (only " +
           either(words_giving(kTrueWords, on, translator, value, before)) + " turns it on)";
  }
  if (says_no && given == on) {
    return quoted(cell) + " gives " + shown + " (only " + either(off_words) + " turns it off)";
  }
  return std::nullopt;
}

}  // namespace cpe
