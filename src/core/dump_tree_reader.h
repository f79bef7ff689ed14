// Reading JSON text into a DumpTree in time linear in the text, whatever its shape: wide maps,
// long lists, long texts, deep nesting up to a limit. Maps follow Python's json module: a key
// that appears twice keeps its first place and takes its last value. Whole numbers keep their
// digits whatever their size; "-0" reads as 0. Texts must be UTF-8 (RFC 3629).
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/dump_tree.h"

namespace cpe {

// Deepest nesting of maps and lists read (the outermost one counts 1).
inline constexpr std::size_t kMaxDumpDepth = 512;

class JsonReadError : public std::runtime_error {
 public:
  enum class Reason {
    not_json,          // the text stops being JSON at offset()
    ends_early,        // the text ends before the JSON is complete
    too_deep,          // a map or list opens at offset() below max_depth others
    number_too_large,  // the number at offset() is beyond the range of a double
    too_large,         // the text is larger than 4 GiB
    too_many_values,   // the value ending at offset() is one more than DumpReadLimits allow
    too_much_memory,   // the tree would pass DumpReadLimits::max_tree_bytes at offset()
  };
  JsonReadError(Reason reason, std::size_t offset, std::size_t line, std::size_t column);
  Reason reason() const { return reason_; }
  // Where reading stopped: byte offset (from 0), line and column (from 1).
  std::size_t offset() const { return offset_; }
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }

 private:
  Reason reason_;
  std::size_t offset_;
  std::size_t line_;
  std::size_t column_;
};

// How many values a read may hold, how many bytes of memory it may take (the text it keeps,
// the tree's storage and the reader's own stacks, counted before each of them grows), and what
// it calls from time to time (about every 65,536 values) so a long read can be stopped: `poll`
// throws to end the read.
struct DumpReadLimits {
  std::size_t max_values = std::numeric_limits<std::size_t>::max();
  std::function<void()> poll = {};
  std::size_t max_tree_bytes = std::numeric_limits<std::size_t>::max();
};

inline constexpr std::size_t kValuesBetweenPolls = 65536;

// Reads `text`, which the tree then owns, as one JSON value surrounded by white space at most.
// Throws JsonReadError, or what `limits.poll` throws; its message never quotes the text.
DumpTree read_dump_tree(std::string text, std::size_t max_depth = kMaxDumpDepth,
                        const DumpReadLimits& limits = {});

}  // namespace cpe
