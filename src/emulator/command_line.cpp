#include "emulator/command_line.h"

namespace cpe::router {

std::string_view trim_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

namespace {

// The next word of `rest` (up to a blank), and `rest` moved past it.
std::string_view take_word(std::string_view& rest) {
  const std::size_t end = rest.find(' ');
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return word;
}

}  // namespace

CfgCommand parse_cfg_command(std::string_view command) {
  std::string_view rest = command;
  take_word(rest);  // "cfg"
  CfgCommand parsed;
  parsed.object = take_word(rest);
  if (parsed.object.empty()) throw CommandRejected("missing object after \"cfg\"");
  parsed.verb = take_word(rest);
  if (parsed.verb.empty()) {
    throw CommandRejected("missing action after \"cfg " + parsed.object + "\"");
  }

  // Parameters start at "--" at the beginning of the rest or after a blank.
  std::size_t start = rest.starts_with("--") ? 0 : rest.find(" --");
  parsed.positional = trim_blanks(rest.substr(0, start));
  while (start != std::string_view::npos) {
    const std::size_t name_begin = rest.compare(start, 3, " --") == 0 ? start + 3 : start + 2;
    const std::size_t next = rest.find(" --", name_begin);
    const std::string_view piece = rest.substr(
        name_begin, next == std::string_view::npos ? std::string_view::npos : next - name_begin);
    const std::size_t blank = piece.find(' ');
    const std::string_view name = piece.substr(0, blank);
    if (name.empty()) {
      throw CommandRejected("a parameter without a name (\"--\" followed by a blank or nothing)");
    }
    const std::string_view value =
        blank == std::string_view::npos ? std::string_view() : trim_blanks(piece.substr(blank));
    parsed.args.emplace_back(std::string(name), std::string(value));
    start = next;
  }
  return parsed;
}

}  // namespace cpe::router
