#include "core/display_text.h"

#include <array>

#include "core/utf8_walk.h"

namespace cpe {
namespace {

void append_escape(std::string& out, const char* prefix, unsigned value) {
  constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out += prefix;
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
}

struct Range {
  unsigned first;
  unsigned last;
};

bool in_ranges(unsigned c, const Range* ranges, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    if (c >= ranges[k].first && c <= ranges[k].last) return true;
  }
  return false;
}

// The bidirectional and invisible characters that make a line on screen read as something else
// (U+202E turns it around, U+2028 breaks it where no line break is seen).
bool is_spoofing_character(unsigned c) {
  static constexpr Range kSpoofing[] = {
      {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2066, 0x2069}, {0xFEFF, 0xFEFF}};
  return in_ranges(c, kSpoofing, std::size(kSpoofing));
}

// Those and the rest of Unicode's format characters (general category Cf): invisible in any
// viewer a file may be opened with later.
bool is_invisible_character(unsigned c) {
  static constexpr Range kFormat[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x2060, 0x2064},   {0x206A, 0x206F},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  return is_spoofing_character(c) || in_ranges(c, kFormat, std::size(kFormat));
}

void append_u_escape(std::string& out, unsigned value) {
  append_escape(out, "\\u", (value >> 8) & 0xFF);
  append_escape(out, "", value & 0xFF);
}

enum class FormatCharacters { spoofing, all };

struct Escapes {
  bool controls = true;
  FormatCharacters format_characters = FormatCharacters::spoofing;
  bool carriage_return_before_line_feed = false;
};

std::string escaped(std::string_view text, Escapes escapes) {
  std::string out;
  out.reserve(text.size());
  walk_utf8(text, [&](const Utf8Piece& piece) {
    const unsigned c = piece.code_point;
    if (!piece.well_formed) {
      if (escapes.controls) {
        append_escape(out, "\\x", c);
      } else {
        out += piece.bytes;
      }
      return;
    }
    if (c < 0x80) {
      const std::size_t next = piece.offset + 1;
      if (c == '\r' && escapes.carriage_return_before_line_feed && next < text.size() &&
          text[next] == '\n') {
        return;
      }
      if (escapes.controls && ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)) {
        append_escape(out, "\\x", c);
      } else {
        out += piece.bytes;
      }
      return;
    }
    const bool format = escapes.format_characters == FormatCharacters::all
                            ? is_invisible_character(c)
                            : is_spoofing_character(c);
    if (escapes.controls && c <= 0x9F) {
      append_escape(out, "\\u00", c);
    } else if (format) {
      if (c > 0xFFFF) {
        append_u_escape(out, 0xD800 + ((c - 0x10000) >> 10));
        append_u_escape(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        append_u_escape(out, c);
      }
    } else {
      out += piece.bytes;
    }
  });
  return out;
}

}  // namespace

std::string escaped_for_display(std::string_view text) { return escaped(text, {}); }

std::string escaped_format_characters(std::string_view text) {
  return escaped(text, {.controls = false});
}

std::string escaped_for_file(std::string_view text) {
  return escaped(
      text, {.format_characters = FormatCharacters::all, .carriage_return_before_line_feed = true});
}

}  // namespace cpe
