#include "core/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "core/utf8.h"

namespace cpe {
namespace {

using nlohmann::ordered_json;

// `text` is UTF-8; only the quotation mark, the backslash and control characters change.
void write_escaped(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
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
          out += ch;
        }
    }
  }
  out += '"';
}

// The size of write_escaped(text): its quotation marks and each byte as it is written.
std::size_t escaped_size(std::string_view text) {
  std::size_t size = 2;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\f') {
      size += 2;
    } else {
      size += c < 0x20 ? 6 : 1;
    }
  }
  return size;
}

// How often the size's walk calls its poll: a few times for a large dump.
constexpr std::size_t kValuesBetweenSizePolls = 65536;

void write_text(std::string_view text, bool needs_escapes, std::string& out) {
  if (needs_escapes) {
    write_escaped(text, out);
    return;
  }
  out += '"';
  out.append(text);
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

void write_scalar(const DumpValue& value, std::string& out) {
  switch (value.kind()) {
    case DumpKind::null:
      out += "null";
      break;
    case DumpKind::boolean:
      out += value.boolean() ? "true" : "false";
      break;
    case DumpKind::integer:
      out.append(value.integer_digits());
      break;
    case DumpKind::fraction:
      write_float(value.fraction(), out);
      break;
    case DumpKind::text:
      write_text(value.text(), value.text_needs_escapes(), out);
      break;
    case DumpKind::map:
      out += "{}";
      break;
    case DumpKind::list:
      out += "[]";
      break;
  }
}

// The open maps and lists are kept on a stack of our own, not the call stack.
class Writer {
 public:
  // With a `sink`, the text is handed over in pieces of about kPieceBytes as it is made, until
  // the sink answers false; without one it is collected whole.
  explicit Writer(std::string_view line_end, const JsonPieceSink* sink = nullptr)
      : line_end_(line_end), indent_(line_end), sink_(sink) {}

  // No line ends and no indent.
  void make_compact() { compact_ = true; }
  // Writing stops once the text is longer than `bytes` (it is then longer, but not whole): a
  // long text is only written as far as that.
  void stop_after(std::size_t bytes) { stop_after_ = bytes; }
  bool stopped() const { return stopped_; }

  std::string write(const DumpValue& top) {
    if (!open(top)) write_value(top);
    while (!open_.empty()) {
      if (out_.size() > stop_after_) {
        stopped_ = true;
        break;
      }
      if (sink_ && out_.size() >= kPieceBytes) {
        if (!(*sink_)(out_)) return {};
        out_.clear();
      }
      Open& current = open_.back();
      const DumpValue& container = *current.container;
      if (current.next == container.size()) {
        open_.pop_back();
        new_line(open_.size());
        out_ += container.is_map() ? '}' : ']';
        continue;
      }
      if (current.next > 0) out_ += ',';
      new_line(open_.size());
      const DumpValue* child = nullptr;
      if (container.is_map()) {
        const DumpMember& member = container.members()[current.next];
        write_text_within(member.key(), member.key_needs_escapes());
        out_ += ':';
        child = &member.value;
      } else {
        child = &container.elements()[current.next];
      }
      ++current.next;  // before open(), which may move the stack
      if (!open(*child)) write_value(*child);
    }
    if (out_.size() > stop_after_) stopped_ = true;
    if (sink_) {
      if (!out_.empty()) (*sink_)(out_);
      return {};
    }
    return std::move(out_);
  }

 private:
  struct Open {
    const DumpValue* container;
    std::size_t next;
  };

  // Opens a non-empty map or list; false for anything else.
  bool open(const DumpValue& value) {
    if (value.size() == 0) return false;
    out_ += value.is_map() ? '{' : '[';
    open_.push_back({&value, 0});
    return true;
  }

  void write_value(const DumpValue& value) {
    if (value.is_text()) {
      write_text_within(value.text(), value.text_needs_escapes());
    } else {
      write_scalar(value, out_);
    }
  }

  // A text, or only as much of it as the stopping point needs.
  void write_text_within(std::string_view text, bool needs_escapes) {
    const std::size_t room = stop_after_ - std::min(stop_after_, out_.size());
    if (text.size() > room) {
      text = text.substr(0, room + 1);
      needs_escapes = needs_json_escapes(text);
    }
    write_text(text, needs_escapes, out_);
  }

  void new_line(std::size_t depth) {
    if (compact_) return;
    const std::size_t length = line_end_.size() + 2 * depth;
    if (indent_.size() < length) indent_.resize(length + 64, ' ');
    out_.append(indent_.data(), length);
  }

  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

  std::string_view line_end_;
  std::string indent_;  // the line end, then blanks
  std::vector<Open> open_;
  std::string out_;
  const JsonPieceSink* sink_;
  bool compact_ = false;
  std::size_t stop_after_ = std::numeric_limits<std::size_t>::max();
  bool stopped_ = false;
};

DumpValue from_json(const ordered_json& value, DumpTree& tree, std::size_t depth) {
  const auto text = [&tree](const std::string& chars) {
    if (const auto bad = first_invalid_utf8(chars)) {
      throw JsonWriteError("a text in the dump is not UTF-8 (byte " + std::to_string(*bad) +
                           " of a string)");
    }
    return tree.make_text(chars);
  };
  if (value.is_structured() && depth > kMaxWrittenDepth) {
    throw JsonWriteError("the document is nested deeper than " + std::to_string(kMaxWrittenDepth) +
                         " levels");
  }
  switch (value.type()) {
    case ordered_json::value_t::object: {
      std::vector<std::pair<std::string_view, DumpValue>> members;
      members.reserve(value.size());
      for (auto member = value.begin(); member != value.end(); ++member) {
        text(member.key());
        members.emplace_back(member.key(), from_json(member.value(), tree, depth + 1));
      }
      return tree.make_map(members);
    }
    case ordered_json::value_t::array: {
      std::vector<DumpValue> elements;
      elements.reserve(value.size());
      for (const ordered_json& element : value)
        elements.push_back(from_json(element, tree, depth + 1));
      return tree.make_list(elements);
    }
    case ordered_json::value_t::string:
      return text(value.get_ref<const std::string&>());
    case ordered_json::value_t::boolean:
      return DumpValue::boolean_value(value.get<bool>());
    case ordered_json::value_t::null:
      return DumpValue();
    case ordered_json::value_t::number_integer: {
      std::string digits;
      write_integer(value.get<std::int64_t>(), digits);
      return tree.make_integer(digits);
    }
    case ordered_json::value_t::number_unsigned: {
      std::string digits;
      write_integer(value.get<std::uint64_t>(), digits);
      return tree.make_integer(digits);
    }
    case ordered_json::value_t::number_float:
      if (!std::isfinite(value.get<double>())) {
        throw JsonWriteError("a number in the dump is not finite");
      }
      return DumpValue::fraction_value(value.get<double>());
    case ordered_json::value_t::binary:
    case ordered_json::value_t::discarded:
      break;
  }
  throw JsonWriteError("the dump holds a value that JSON cannot express");
}

}  // namespace

std::string write_json(const DumpValue& value, std::string_view line_end) {
  return Writer(line_end).write(value);
}

void write_json(const DumpValue& value, std::string_view line_end, const JsonPieceSink& sink) {
  Writer(line_end, &sink).write(value);
}

std::size_t written_json_size(const DumpValue& value, std::string_view line_end, std::size_t limit,
                              const std::function<void()>& poll) {
  // Worked out from the tree as the writer lays it out, without a byte of the text being made:
  // the indent of each line from its depth, a text from its length (and its escapes, where it
  // has any).
  std::string scratch;
  std::size_t size = 0;
  const auto scalar_size = [&](const DumpValue& scalar) -> std::size_t {
    switch (scalar.kind()) {
      case DumpKind::text:
        return scalar.text_needs_escapes() ? escaped_size(scalar.text()) : scalar.text().size() + 2;
      case DumpKind::integer:
        return scalar.integer_digits().size();
      case DumpKind::fraction:
        scratch.clear();
        write_float(scalar.fraction(), scratch);
        return scratch.size();
      case DumpKind::boolean:
        return scalar.boolean() ? 4 : 5;
      case DumpKind::null:
        return 4;
      case DumpKind::map:
      case DumpKind::list:
        break;
    }
    return 2;  // "{}" or "[]"
  };
  struct Open {
    const DumpValue* container;
    std::size_t next;
  };
  std::vector<Open> open;
  const auto enter = [&](const DumpValue& child) {
    if (child.size() == 0) {
      size += scalar_size(child);
    } else {
      size += 1;  // "{" or "["
      open.push_back({&child, 0});
    }
  };
  enter(value);
  std::size_t visited = 0;
  while (!open.empty() && size <= limit) {
    if (poll && ++visited % kValuesBetweenSizePolls == 0) poll();
    Open& current = open.back();
    const DumpValue& container = *current.container;
    // Every member or element and the closing brace begin a line of their own.
    const std::size_t new_line = line_end.size() + 2 * open.size();
    if (current.next == container.size()) {
      open.pop_back();
      size += new_line - 2 + 1;
      continue;
    }
    size += (current.next > 0 ? 1 : 0) + new_line;
    const DumpValue* child = nullptr;
    if (container.is_map()) {
      const DumpMember& member = container.members()[current.next];
      size +=
          (member.key_needs_escapes() ? escaped_size(member.key()) : member.key().size() + 2) + 1;
      child = &member.value;
    } else {
      child = &container.elements()[current.next];
    }
    ++current.next;  // before enter(), which may move the stack
    enter(*child);
  }
  return size;
}

std::string write_compact_json(const DumpValue& value) {
  Writer writer("");
  writer.make_compact();
  return writer.write(value);
}

void write_compact_json(const DumpValue& value, const JsonPieceSink& sink) {
  Writer writer("", &sink);
  writer.make_compact();
  writer.write(value);
}

std::string write_compact_json_cut(const DumpValue& value, std::size_t max_chars) {
  Writer writer("");
  writer.make_compact();
  // A character is at most four bytes: past this many bytes there are more than max_chars.
  writer.stop_after(4 * max_chars + 4);
  std::string text = writer.write(value);
  if (!writer.stopped() && utf8_length(text) <= max_chars) return text;
  text.resize(first_characters(text, max_chars).size());
  text += "...";
  return text;
}

std::string json_string(std::string_view text) {
  if (first_invalid_utf8(text)) throw JsonWriteError("a text for JSON is not UTF-8");
  std::string out;
  write_text(text, needs_json_escapes(text), out);
  return out;
}

std::string write_json(const nlohmann::ordered_json& value, std::string_view line_end) {
  DumpTree tree;
  const DumpValue converted = from_json(value, tree, 1);
  return write_json(converted, line_end);
}

}  // namespace cpe
