#include "core/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/utf8.h"

namespace cpe {
namespace {

using nlohmann::ordered_json;

void write_string(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence_length(text, i);
      if (length == 0) {
        throw JsonWriteError("a text in the dump is not UTF-8 (byte " + std::to_string(i) +
                             " of a string)");
      }
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0x0F];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

template <typename Integer>
void write_integer(Integer number, std::string& out) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

// The shortest round-trip digits come from to_chars; only their placement is ours.
void write_float(double number, std::string& out) {
  if (!std::isfinite(number)) throw JsonWriteError("a number in the dump is not finite");
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
  std::string_view form(buffer, static_cast<std::size_t>(result.ptr - buffer));
  if (form.front() == '-') {
    out += '-';
    form.remove_prefix(1);
  }
  // form is "d[.ddd]e(+|-)xx".
  const std::size_t e = form.find('e');
  std::string digits(1, form[0]);
  if (e > 1) digits.append(form.substr(2, e - 2));
  std::string_view exponent_text = form.substr(e + 1);
  const bool negative_exponent = exponent_text.front() == '-';
  exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  if (negative_exponent) exponent = -exponent;

  if (exponent >= -4 && exponent <= 15) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
      } else {
        out.append(digits, 0, whole);
        out += '.';
        out.append(digits, whole);
      }
    }
    return;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += 'e';
  out += negative_exponent ? '-' : '+';
  if (exponent < 0) exponent = -exponent;
  if (exponent < 10) out += '0';
  write_integer(exponent, out);
}

class Writer {
 public:
  explicit Writer(std::string_view line_end) : line_end_(line_end) {}

  void write(const ordered_json& value, int depth) {
    switch (value.type()) {
      case ordered_json::value_t::object:
        write_object(value, depth);
        break;
      case ordered_json::value_t::array:
        write_array(value, depth);
        break;
      case ordered_json::value_t::string:
        write_string(value.get_ref<const std::string&>(), out_);
        break;
      case ordered_json::value_t::boolean:
        out_ += value.get<bool>() ? "true" : "false";
        break;
      case ordered_json::value_t::null:
        out_ += "null";
        break;
      case ordered_json::value_t::number_integer:
        write_integer(value.get<std::int64_t>(), out_);
        break;
      case ordered_json::value_t::number_unsigned:
        write_integer(value.get<std::uint64_t>(), out_);
        break;
      case ordered_json::value_t::number_float:
        write_float(value.get<double>(), out_);
        break;
      case ordered_json::value_t::binary:
      case ordered_json::value_t::discarded:
        throw JsonWriteError("the dump holds a value that JSON cannot express");
    }
  }

  std::string take() { return std::move(out_); }

 private:
  void new_line(int depth) {
    out_ += line_end_;
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  void write_object(const ordered_json& value, int depth) {
    if (value.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (auto member = value.begin(); member != value.end(); ++member) {
      if (!first) out_ += ',';
      first = false;
      new_line(depth + 1);
      write_string(member.key(), out_);
      out_ += ':';
      write(member.value(), depth + 1);
    }
    new_line(depth);
    out_ += '}';
  }

  void write_array(const ordered_json& value, int depth) {
    if (value.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const ordered_json& element : value) {
      if (!first) out_ += ',';
      first = false;
      new_line(depth + 1);
      write(element, depth + 1);
    }
    new_line(depth);
    out_ += ']';
  }

  std::string_view line_end_;
  std::string out_;
};

}  // namespace

std::string write_json(const nlohmann::ordered_json& value, std::string_view line_end) {
  Writer writer(line_end);
  writer.write(value, 0);
  return writer.take();
}

}  // namespace cpe
