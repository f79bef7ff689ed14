#include "core/display_text.h"

#include <array>

#include "core/utf8.h"

namespace cpe {
namespace {

void append_escape(std::string& out, const char* prefix, unsigned value) {
  constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out += prefix;
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
}

// The code point of the three-byte UTF-8 sequence at `at` (already known to be valid).
unsigned three_byte_code_point(std::string_view text, std::size_t at) {
  return ((static_cast<unsigned char>(text[at]) & 0x0Fu) << 12) |
         ((static_cast<unsigned char>(text[at + 1]) & 0x3Fu) << 6) |
         (static_cast<unsigned char>(text[at + 2]) & 0x3Fu);
}

// Bidirectional and invisible format characters: text that reads differently from what it is.
bool is_format_character(unsigned code_point) {
  return (code_point >= 0x200B && code_point <= 0x200F) ||
         (code_point >= 0x2028 && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069) || code_point == 0xFEFF;
}

// Appends the sequence of `length` bytes at `at`, a format character as \uNNNN.
void append_sequence(std::string& out, std::string_view text, std::size_t at, std::size_t length) {
  if (length == 3) {
    const unsigned code_point = three_byte_code_point(text, at);
    if (is_format_character(code_point)) {
      append_escape(out, "\\u", code_point >> 8);
      append_escape(out, "", code_point & 0xFF);
      return;
    }
  }
  out.append(text.substr(at, length));
}

}  // namespace

std::string escaped_format_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length =
        static_cast<unsigned char>(text[i]) < 0x80 ? 1 : utf8_sequence_length(text, i);
    if (length <= 1) {
      out += text[i];
      ++i;
      continue;
    }
    append_sequence(out, text, i, length);
    i += length;
  }
  return out;
}

std::string escaped_for_display(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
        append_escape(out, "\\x", byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) {
      append_escape(out, "\\x", byte);
      ++i;
      continue;
    }
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (byte == 0xC2 && next <= 0x9F) {
      append_escape(out, "\\u00", next);
    } else {
      append_sequence(out, text, i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace cpe
