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

// True when the router's shell would act on a character of `command` as it is sent (its value
// marks, see core/section_text.h, taken out): a control character (C0, TAB included, DEL or C1),
// one of ; | & ` $ < > \ ' " ( ), a brace anywhere, or a word (text between blanks) that holds
// * ? [ ] or begins with # or ~, unless the word is a URL (letters followed by "://"). A sheet
// value's own "cfg" followed by a blank, or ending the command, counts as such a character: it
// would begin a command of its own. A value's "--" has a refusal of its own.
bool has_unsafe_character(std::string_view command);

// True when a "--" from a sheet value (marked, see core/section_text.h) begins a word of
// `command` as it is sent: at its start or right after a blank.
bool begins_option_from_value(std::string_view command);

// Why a command is not sent, in the order the reasons are tried.
enum class RefusalKind { too_long, unsafe_character, option_inside_value };

// The start of each kind's message-pane line. A too-long line goes on with
// N + kTooLongBytesEnd + the command's first 80 characters + "...", the others with the command.
// Callers and tests tell the kinds apart by `kind`, never by these texts.
inline constexpr std::string_view kRefusedStart = "REFUSED (";  // every kind's line
inline constexpr std::string_view kTooLongStart = "REFUSED (too long, ";
inline constexpr std::string_view kTooLongBytesEnd = " bytes): ";
inline constexpr std::string_view kTooLongEnd = "...";
inline constexpr std::string_view kUnsafeCharacterStart = "REFUSED (unsafe character): ";
inline constexpr std::string_view kOptionInsideValueStart = "REFUSED (option inside a value): ";

static_assert(kTooLongStart.starts_with(kRefusedStart) &&
              kUnsafeCharacterStart.starts_with(kRefusedStart) &&
              kOptionInsideValueStart.starts_with(kRefusedStart));

// The line's start for `kind` (for too_long, the part before the length).
std::string_view refusal_start(RefusalKind kind);

// The kind in words, as reports give it: "too long", "unsafe character", "option inside a value".
const char* refusal_reason(RefusalKind kind);

// A too-long line up to its command: kTooLongStart, `bytes`, kTooLongBytesEnd.
std::string too_long_start(std::size_t bytes);

struct CommandRefusal {
  RefusalKind kind;
  std::string line;  // the one message-pane line
};

// Empty when `command` may be sent (without its marks, see core/section_text.h). Otherwise its
// refusal: the first kind that applies, and the line showing the command as the sheet has it
// (without the value marks); a too-long one shows its length in bytes and its first 80
// characters.
std::optional<CommandRefusal> refusal_of(std::string_view command);

}  // namespace cpe
