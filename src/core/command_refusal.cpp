#include "core/command_refusal.h"

#include "core/section_text.h"
#include "core/utf8.h"

namespace cpe {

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
