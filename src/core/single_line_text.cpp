#include "core/single_line_text.h"

#include <array>

#include "core/utf8_walk.h"

namespace cpe {
namespace {

constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                       '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

void append_hex(std::string& out, unsigned value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string single_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  walk_utf8(text, [&out](const Utf8Piece& piece) {
    const unsigned c = piece.code_point;
    if (!piece.well_formed) {
      out += kReplacement;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      append_hex(out, c, 2);
    } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
      out += "\\u";
      append_hex(out, c, 4);
    } else {
      out += piece.bytes;
    }
  });
  return out;
}

}  // namespace cpe
