// The difference of two dumps, as a technician reads it: one entry per value that changed, was
// added or was removed, named by its JSON Pointer (RFC 6901) path, in the order of the documents.
// Maps are matched by key (their order does not count), lists position by position. Members that
// change on every read (uptimes, counters) can be left out by pointer patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/dump_tree.h"

namespace cpe {

// A pointer pattern that cannot be read: the message names the pattern and what is wrong.
class DiffPatternError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Pointers whose matching values (and everything under them) the difference leaves out. Each is
// a JSON Pointer ("/Device/DeviceInfo/UpTime", "~0" for "~" and "~1" for "/" in a key) in which
// a segment "*" matches any one segment: a key or a list position.
class DiffIgnore {
 public:
  DiffIgnore() = default;
  // Throws DiffPatternError for a pattern that is not a JSON Pointer to a member or element
  // (empty, not beginning with "/", a "~" not followed by 0 or 1, not UTF-8).
  explicit DiffIgnore(std::span<const std::string> patterns);

  bool empty() const { return patterns_.empty(); }
  // The patterns as segments, "~0" and "~1" read; the wildcard is kept apart.
  struct Segment {
    std::string text;
    bool any = false;
  };
  const std::vector<std::vector<Segment>>& patterns() const { return patterns_; }

 private:
  std::vector<std::vector<Segment>> patterns_;
};

enum class DiffOp : std::uint8_t { changed, added, removed };

// "changed", "added", "removed".
std::string_view diff_op_name(DiffOp op);

// One difference. `path` and the values point into the walk and the two trees: they are valid
// while the callback that receives them runs (path) and while the trees live (values).
struct DumpDifference {
  DiffOp op = DiffOp::changed;
  std::string_view path;
  const DumpValue* old_value = nullptr;  // null for an added value
  const DumpValue* new_value = nullptr;  // null for a removed value
};

struct DiffCounts {
  std::size_t changed = 0;
  std::size_t added = 0;
  std::size_t removed = 0;

  bool equal() const { return changed == 0 && added == 0 && removed == 0; }
  bool operator==(const DiffCounts&) const = default;
};

// Walks `before` and `after` once, in time linear in their size whatever their shape, and hands
// each difference to `report` in document order: the members of a map as the later one (`after`)
// orders them, a removed member where it stood among them in `before`, the elements of a list by
// position, extra elements of the longer one last. A member found on one side only is one
// difference (its whole value added or removed); two values of different kinds (a map and a
// text, a whole number and a fraction) are changed, with no look inside. Uses no recursion.
DiffCounts walk_dump_differences(const DumpValue& before, const DumpValue& after,
                                 const DiffIgnore& ignore,
                                 const std::function<void(const DumpDifference&)>& report);

// Every difference kept, for a front end that shows them later (the paths copied; the values
// still point into the trees, which must outlive it).
struct DumpDiff {
  struct Entry {
    DiffOp op = DiffOp::changed;
    std::string path;
    const DumpValue* old_value = nullptr;
    const DumpValue* new_value = nullptr;
  };
  std::vector<Entry> differences;
  DiffCounts counts;
};

DumpDiff diff_dumps(const DumpValue& before, const DumpValue& after, const DiffIgnore& ignore = {});
// The same with the patterns as texts (throws DiffPatternError).
DumpDiff diff_dumps(const DumpValue& before, const DumpValue& after,
                    std::span<const std::string> ignore);

// "N changed, M added, K removed".
std::string diff_counts_text(const DiffCounts& counts);
std::string diff_counts_text(const DumpDiff& diff);

// The longest a value is shown in a line, in characters, before "..." cuts it.
inline constexpr std::size_t kDiffValueChars = 200;

// The line of one difference: "~ PATH: OLD -> NEW", "+ PATH: VALUE" or "- PATH: VALUE", values
// in the compact JSON form cut at kDiffValueChars characters. Control characters of the path
// (a key may hold them) are written as \xNN, so the line stays one line.
std::string difference_line(const DumpDifference& difference);
std::string difference_line(const DumpDiff::Entry& entry);

// `key` as a segment of a JSON Pointer: "~" as "~0", "/" as "~1".
std::string pointer_segment(std::string_view key);

}  // namespace cpe
