#include "core/indented_json.h"

#include <nlohmann/json.hpp>

#include "core/utf8.h"

namespace cpe {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_u_escape(std::uint32_t unit, std::string& out) {
  out += "\\u";
  out += kHex[(unit >> 12) & 0xF];
  out += kHex[(unit >> 8) & 0xF];
  out += kHex[(unit >> 4) & 0xF];
  out += kHex[unit & 0xF];
}

std::uint32_t code_point(std::string_view text, std::size_t i, std::size_t length) {
  const auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + k]));
  };
  switch (length) {
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
             (byte(3) & 0x3F);
  }
}

}  // namespace

void append_ascii_json_string(std::string_view text, std::string& out) {
  if (first_invalid_utf8(text)) {
    // What nlohmann's replacement does with a broken sequence, left to nlohmann itself.
    out += nlohmann::ordered_json(std::string(text))
               .dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    return;
  }
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    // A run of characters that stand for themselves goes in whole.
    std::size_t plain = i;
    while (plain < text.size()) {
      const unsigned char p = static_cast<unsigned char>(text[plain]);
      if (p < 0x20 || p >= 0x7F || p == '"' || p == '\\') break;
      ++plain;
    }
    if (plain > i) {
      out.append(text.substr(i, plain - i));
      i = plain;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence_length(text, i);
      const std::uint32_t cp = code_point(text, i, length);
      if (cp <= 0xFFFF) {
        append_u_escape(cp, out);
      } else {
        append_u_escape(0xD7C0 + (cp >> 10), out);
        append_u_escape(0xDC00 + (cp & 0x3FF), out);
      }
      i += length;
      continue;
    }
    switch (c) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          append_u_escape(c, out);
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

void IndentedJson::put(std::string_view text) {
  buffer_.append(text);
  constexpr std::size_t kFlushAt = std::size_t{64} * 1024;
  if (buffer_.size() >= kFlushAt) flush();
}

void IndentedJson::flush() {
  if (buffer_.empty()) return;
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

void IndentedJson::new_line(std::size_t depth) {
  buffer_ += '\n';
  buffer_.append(2 * depth, ' ');
}

void IndentedJson::begin_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (open_.empty()) return;
  Level& level = open_.back();
  if (!level.empty) buffer_ += ',';
  level.empty = false;
  new_line(open_.size());
}

void IndentedJson::open(char bracket) {
  begin_value();
  buffer_ += bracket;
  open_.push_back({bracket == '{' ? '}' : ']', true});
}

void IndentedJson::close() {
  const Level level = open_.back();
  open_.pop_back();
  if (!level.empty) new_line(open_.size());
  buffer_ += level.closing;
  if (open_.empty()) {
    flush();
  } else {
    put({});
  }
}

void IndentedJson::key(std::string_view key) {
  begin_value();
  append_ascii_json_string(key, buffer_);
  buffer_ += ": ";
  after_key_ = true;
}

void IndentedJson::text(std::string_view text) {
  begin_value();
  append_ascii_json_string(text, buffer_);
  put({});
}

void IndentedJson::null() {
  begin_value();
  put("null");
}

void IndentedJson::boolean(bool value) {
  begin_value();
  put(value ? "true" : "false");
}

void IndentedJson::number(std::uint64_t value) {
  begin_value();
  put(std::to_string(value));
}

void IndentedJson::text_or_null(std::string_view text) {
  if (text.empty()) {
    null();
  } else {
    this->text(text);
  }
}

}  // namespace cpe
