// The walk both text escapers make through a text from outside (core/display_text,
// core/single_line_text): one piece per character of well-formed UTF-8, with its code point, and
// one piece per byte that begins no well-formed sequence, so that each escaper only says what it
// writes for a piece.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/utf8.h"

namespace cpe {

struct Utf8Piece {
  std::string_view bytes;  // the character's bytes, or the one stray byte
  std::size_t offset;      // where `bytes` begin in the text walked
  unsigned code_point;     // the character; for a stray byte, the byte's value
  bool well_formed;        // false for a byte that begins no well-formed sequence
};

// The code point of `bytes`, one well-formed UTF-8 sequence.
constexpr unsigned utf8_code_point(std::string_view bytes) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  switch (bytes.size()) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    case 3:
      return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    default:
      return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
             (byte(3) & 0x3Fu);
  }
}

// Calls `visit(const Utf8Piece&)` for each piece of `text`, in order; the pieces cover every byte
// once.
template <typename Visit>
void walk_utf8(std::string_view text, Visit&& visit) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : utf8_sequence_length(text, i);
    if (length == 0) {
      visit(Utf8Piece{text.substr(i, 1), i, byte, false});
      ++i;
      continue;
    }
    const std::string_view bytes = text.substr(i, length);
    visit(Utf8Piece{bytes, i, utf8_code_point(bytes), true});
    i += length;
  }
}

}  // namespace cpe
