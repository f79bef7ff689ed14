#include "core/command_refusal.h"

#include <algorithm>
#include <cctype>

#include "core/section_text.h"
#include "core/utf8.h"

namespace cpe {
namespace {

// A URL's word ("https://acs.example.net/cwmp?id=7"): a shell could expand its ? or [ ] only
// against a folder named like the scheme.
bool is_url(std::string_view word) {
  std::size_t letters = 0;
  while (letters < word.size() && std::isalpha(static_cast<unsigned char>(word[letters])) != 0) {
    ++letters;
  }
  return letters > 0 && word.substr(letters).starts_with("://");
}

// A word a shell would expand (* ? [ ] { }) or cut (a # that begins a comment), or a ~ that
// names a home folder.
bool is_unsafe_word(std::string_view word) {
  // No URL holds a raw brace (RFC 3986), and a shell expands "{a,b}" into two words.
  if (word.find_first_of("{}") != std::string_view::npos) return true;
  if (word.empty() || is_url(word)) return false;
  if (word.front() == '#' || word.front() == '~') return true;
  return word.find_first_of("*?[]{}") != std::string_view::npos;
}

bool has_unsafe_word(std::string_view command) {
  std::size_t start = 0;
  while (start <= command.size()) {
    const std::size_t blank = std::min(command.find(' ', start), command.size());
    if (is_unsafe_word(command.substr(start, blank - start))) return true;
    start = blank + 1;
  }
  return false;
}

bool is_mark(char c) { return c == kValueOptionMark || c == kValueCommandMark; }

// The byte that precedes command[at] as the command is sent (marks skipped), if any.
std::optional<char> sent_byte_before(std::string_view command, std::size_t at) {
  while (at > 0) {
    --at;
    if (!is_mark(command[at])) return command[at];
  }
  return std::nullopt;
}

// True when a "cfg" from a value is followed, as the command is sent, by a blank or by nothing:
// there it would begin a command of its own.
bool value_word_begins_command(std::string_view command) {
  for (std::size_t at = command.find(kValueCommandMark); at != std::string_view::npos;
       at = command.find(kValueCommandMark, at + 1)) {
    std::size_t next = at + 1;
    while (next < command.size() && is_mark(command[next])) ++next;
    if (next == command.size() || command[next] == ' ') return true;
  }
  return false;
}

bool has_unsafe_byte(std::string_view text) {
  constexpr std::string_view kShellCharacters = ";|&`$<>\\'\"()";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // C1 controls U+0080..U+009F are encoded as C2 80..C2 9F.
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
    if (kShellCharacters.find(text[i]) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool begins_option_from_value(std::string_view command) {
  for (std::size_t at = command.find(kValueOptionMark); at != std::string_view::npos;
       at = command.find(kValueOptionMark, at + 1)) {
    // The mark stands right behind the first dash of a "--" from a value.
    if (at == 0 || command[at - 1] != '-') continue;
    const std::optional<char> before = sent_byte_before(command, at - 1);
    if (!before || *before == ' ') return true;
  }
  return false;
}

bool has_unsafe_character(std::string_view command) {
  if (value_word_begins_command(command)) return true;
  const bool marked = std::any_of(command.begin(), command.end(), is_mark);
  const std::string plain = marked ? without_value_marks(command) : std::string();
  const std::string_view sent = marked ? std::string_view(plain) : command;
  return has_unsafe_word(sent) || has_unsafe_byte(sent);
}

std::string_view refusal_start(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::too_long:
      return kTooLongStart;
    case RefusalKind::unsafe_character:
      return kUnsafeCharacterStart;
    case RefusalKind::option_inside_value:
      return kOptionInsideValueStart;
  }
  return kUnsafeCharacterStart;
}

const char* refusal_reason(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::too_long:
      return "too long";
    case RefusalKind::unsafe_character:
      return "unsafe character";
    case RefusalKind::option_inside_value:
      return "option inside a value";
  }
  return "unsafe character";
}

std::string too_long_start(std::size_t bytes) {
  std::string start(kTooLongStart);
  start += std::to_string(bytes);
  start += kTooLongBytesEnd;
  return start;
}

std::optional<CommandRefusal> refusal_of(std::string_view command) {
  const bool marked = std::any_of(command.begin(), command.end(), is_mark);
  const std::string shown = marked ? without_value_marks(command) : std::string(command);
  if (shown.size() > kMaxCommandBytes) {
    std::string line = too_long_start(shown.size());
    line += first_characters(shown, kShownCharacters);
    line += kTooLongEnd;
    return CommandRefusal{RefusalKind::too_long, std::move(line)};
  }
  const auto refusal = [&](RefusalKind kind) {
    return CommandRefusal{kind, std::string(refusal_start(kind)) + shown};
  };
  if (value_word_begins_command(command) || has_unsafe_word(shown) || has_unsafe_byte(shown)) {
    return refusal(RefusalKind::unsafe_character);
  }
  if (begins_option_from_value(command)) return refusal(RefusalKind::option_inside_value);
  return std::nullopt;
}

}  // namespace cpe
