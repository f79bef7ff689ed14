// JSON written to a stream value by value, laid out byte for byte as nlohmann's
// dump(2, ' ', true, error_handler_t::replace) lays out a whole document: two blanks of indent per
// level, ": " after a key, empty maps and lists as "{}" and "[]", everything outside ASCII as \u
// escapes (a C1 control from a sheet must not reach a terminal the document is printed on), a
// text that is not UTF-8 with U+FFFD in place of what is wrong. A report of any size is written
// as it is made, never held.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cpe {

class IndentedJson {
 public:
  explicit IndentedJson(std::ostream& out) : out_(out) {}
  // What is still buffered goes to the stream.
  ~IndentedJson() { flush(); }
  IndentedJson(const IndentedJson&) = delete;
  IndentedJson& operator=(const IndentedJson&) = delete;

  // A map or a list opens; its members or elements follow, then close().
  void open_map() { open('{'); }
  void open_list() { open('['); }
  void close();
  // The key of the next member of the open map.
  void key(std::string_view key);

  void text(std::string_view text);
  void null();
  void boolean(bool value);
  void number(std::uint64_t value);
  // A text, or null when it is empty.
  void text_or_null(std::string_view text);
  // Hands what is buffered to the stream; also done whenever the outermost value closes and
  // every 64 KiB, so the document reaches the stream in large writes.
  void flush();

 private:
  struct Level {
    char closing;
    bool empty;
  };
  void open(char bracket);
  // Where a value begins: after its key, or on a line of its own in a list.
  void begin_value();
  void new_line(std::size_t depth);
  void put(std::string_view text);

  std::ostream& out_;
  std::string buffer_;
  std::vector<Level> open_;
  bool after_key_ = false;
};

// `text` as a JSON string the way IndentedJson writes it, appended to `out`.
void append_ascii_json_string(std::string_view text, std::string& out);

}  // namespace cpe
