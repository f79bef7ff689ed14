#include "core/command_refusal.h"

#include "core/section_text.h"

namespace cpe {
namespace {

// The first `count` characters of `text`, counting a UTF-8 lead byte and its continuation bytes
// as one character; a stray byte counts as one too.
std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

}  // namespace

bool has_unsafe_character(std::string_view command) {
  constexpr std::string_view kShellCharacters = ";|&`$<>\\'\"()";
  for (std::size_t i = 0; i < command.size(); ++i) {
    const auto byte = static_cast<unsigned char>(command[i]);
    if (command[i] == kValueOptionMark) continue;
    if (byte < 0x20 || byte == 0x7F) return true;
    // C1 controls U+0080..U+009F are encoded as C2 80..C2 9F.
    if (byte == 0xC2 && i + 1 < command.size()) {
      const auto next = static_cast<unsigned char>(command[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
    if (kShellCharacters.find(command[i]) != std::string_view::npos) return true;
  }
  return false;
}

std::optional<std::string> refusal_of(std::string_view command) {
  const bool marked = command.find(kValueCommandMark) != std::string_view::npos ||
                      command.find(kValueOptionMark) != std::string_view::npos;
  const std::string shown = marked ? without_value_marks(command) : std::string(command);
  if (shown.size() > kMaxCommandBytes) {
    return "REFUSED (too long, " + std::to_string(shown.size()) +
           " bytes): " + std::string(first_characters(shown, kShownCharacters)) + "...";
  }
  if (has_unsafe_character(command)) return "REFUSED (unsafe character): " + shown;
  if (command.find(kValueOptionMark) != std::string_view::npos) {
    return "REFUSED (option inside a value): " + shown;
  }
  return std::nullopt;
}

}  // namespace cpe
