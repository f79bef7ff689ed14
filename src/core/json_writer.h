// The text form of a saved ROM-D dump: JSON indented by two blanks per level, "," and ":" with
// no blank around them, members in the order they were read, non-ASCII text written as itself,
// and numbers in the short form that reads back as the same value. Technicians compare these
// files with earlier exports line by line, so the layout is fixed to the byte.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/dump_tree.h"

namespace cpe {

// The line end of text files on this system.
#ifdef _WIN32
inline constexpr std::string_view kPlatformLineEnd = "\r\n";
#else
inline constexpr std::string_view kPlatformLineEnd = "\n";
#endif

// The value cannot be written as JSON text: a number that is not finite, a string that is not
// UTF-8, or binary data.
class JsonWriteError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Returns `value` as JSON text:
// - every member of a non-empty map and every element of a non-empty list on a line of its own,
//   two blanks of indent per level; the closing brace or bracket on its own line, indented like
//   its opening line; empty containers as "{}" and "[]"; `line_end` between lines and none after
//   the last one;
// - strings with \" \\ \n \r \t \b \f, other characters below U+0020 as \u00xx (lower-case hex),
//   everything else (the slash, U+007F and non-ASCII text) as itself;
// - integers as digits; other numbers as the shortest decimal that reads back the same, fixed
//   ("2.0", "0.0001", "100000.0") when the decimal exponent is from -4 to 15 and scientific
//   ("1e-07", "1.5e+16") otherwise;
// - true, false and null as such.
// Writes without recursion, so any depth the tree holds is written; time is linear in the output.
// Texts of a DumpTree are UTF-8 by construction.
std::string write_json(const DumpValue& value, std::string_view line_end = "\n");

// Takes one piece of the text; false: no more is wanted.
using JsonPieceSink = std::function<bool(std::string_view)>;

// The same text handed to `sink` in pieces of about a megabyte, in order, so it is never held
// whole; writing ends early when the sink answers false.
void write_json(const DumpValue& value, std::string_view line_end, const JsonPieceSink& sink);

// The size in bytes of write_json(value, line_end), worked out from the tree without any of
// the text being made (a walk over the values, no writing pass). The walk stops soon after the
// size passes `limit` (the size returned is then above it, not exact). `poll` is called every
// 65,536 values and may throw.
std::size_t written_json_size(const DumpValue& value, std::string_view line_end, std::size_t limit,
                              const std::function<void()>& poll = {});

// The compact form, for a value quoted within a line of text: the same text with no line end and
// no indent, "," and ":" with no blank around them, as Python's json.dumps(separators=(",", ":"),
// ensure_ascii=False) writes it.
std::string write_compact_json(const DumpValue& value);
// The same handed to `sink` in pieces (as write_json above).
void write_compact_json(const DumpValue& value, const JsonPieceSink& sink);
// The compact form's first `max_chars` characters followed by "..." when it is longer, else the
// whole: only the beginning of a large value is ever made, so the cost is that of the cut.
std::string write_compact_json_cut(const DumpValue& value, std::size_t max_chars);

// `text` as a JSON string, quoted and escaped as the texts of a dump are written. Throws
// JsonWriteError when it is not UTF-8.
std::string json_string(std::string_view text);

inline constexpr std::size_t kMaxWrittenDepth = 512;

// The same for a document built in the program (the batch report, tests). Throws
// JsonWriteError for a text that is not UTF-8, a number that is not finite, binary data and
// nesting deeper than kMaxWrittenDepth.
std::string write_json(const nlohmann::ordered_json& value, std::string_view line_end = "\n");

}  // namespace cpe
