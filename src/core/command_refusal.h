// Which commands are never sent to the router, and the message-pane line that says so. A command
// is refused when it is too long, when it holds a character the router's shell would act on
// (or a sheet value's own "cfg", see core/section_text.h), or when a sheet value brought an
// option of its own into it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cpe {

// The longest command the router is sent, in bytes (marks not counted).
inline constexpr std::size_t kMaxCommandBytes = 4096;

// How many characters of a too-long command its refusal shows.
inline constexpr std::size_t kShownCharacters = 80;

// True when the router's shell would act on a character of `command`: a control character
// (C0, DEL or C1; kValueCommandMark among them), one of ; | & ` $ < > \ ' " ( ), or a word (text
// between blanks) that holds * ? [ ] { } or begins with # or ~, unless the word is a URL (letters
// followed by "://"). kValueOptionMark does not count here: it has a refusal of its own.
bool has_unsafe_character(std::string_view command);

// True when a "--" from a sheet value (marked, see core/section_text.h) begins a word of
// `command`: at its start or right after a blank.
bool begins_option_from_value(std::string_view command);

// Empty when `command` may be sent (without its marks, see core/section_text.h). Otherwise the one
// message-pane line of its refusal, the first that applies of:
//   "REFUSED (too long, N bytes): " + its first 80 characters + "...",
//   "REFUSED (unsafe character): " + the command,
//   "REFUSED (option inside a value): " + the command,
// each showing the command as the sheet has it (without the value marks), N its length in bytes.
std::optional<std::string> refusal_of(std::string_view command);

}  // namespace cpe
