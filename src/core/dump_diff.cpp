#include "core/dump_diff.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <utility>

#include "core/json_writer.h"
#include "core/utf8.h"

namespace cpe {
namespace {

constexpr std::string_view kPointerExample = "/Device/DeviceInfo/UpTime";

std::vector<DiffIgnore::Segment> read_pattern(const std::string& pattern) {
  const std::string quoted = "\"" + pattern + "\"";
  if (first_invalid_utf8(pattern)) {
    throw DiffPatternError("the pointer " + quoted + " is not UTF-8");
  }
  if (pattern.empty()) {
    throw DiffPatternError(
        "the pointer \"\" names the whole dump; a pointer to leave out names a member, such as " +
        std::string(kPointerExample));
  }
  if (pattern.front() != '/') {
    throw DiffPatternError("the pointer " + quoted +
                           " does not begin with \"/\"; a JSON Pointer names a member as " +
                           std::string(kPointerExample));
  }
  std::vector<DiffIgnore::Segment> segments;
  DiffIgnore::Segment segment;
  for (std::size_t i = 1; i <= pattern.size(); ++i) {
    if (i == pattern.size() || pattern[i] == '/') {
      segment.any = segment.text == "*";
      segments.push_back(std::move(segment));
      segment = {};
      continue;
    }
    if (pattern[i] != '~') {
      segment.text += pattern[i];
      continue;
    }
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (next != '0' && next != '1') {
      throw DiffPatternError("the pointer " + quoted +
                             " holds a \"~\" not followed by 0 or 1 (\"~0\" stands for \"~\", "
                             "\"~1\" for \"/\")");
    }
    segment.text += next == '0' ? '~' : '/';
    ++i;
  }
  return segments;
}

bool same_scalar(const DumpValue& a, const DumpValue& b) {
  switch (a.kind()) {
    case DumpKind::null:
      return true;
    case DumpKind::boolean:
      return a.boolean() == b.boolean();
    case DumpKind::integer:
      return a.integer_digits() == b.integer_digits();
    case DumpKind::fraction:
      // By the bits, as written: -0.0 and 0.0 are different texts in the file.
      return std::bit_cast<std::uint64_t>(a.fraction()) ==
             std::bit_cast<std::uint64_t>(b.fraction());
    case DumpKind::text:
      return a.text() == b.text();
    case DumpKind::map:
    case DumpKind::list:
      break;
  }
  return false;
}

void append_segment(std::string_view key, std::string& out) {
  if (key.find_first_of("~/") == std::string_view::npos) {
    out.append(key);
    return;
  }
  for (const char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
}

// The keys of one map, found again by their text in constant time: open addressing over
// positions, so the table costs four bytes a slot and no allocation per key.
class KeyIndex {
 public:
  explicit KeyIndex(std::span<const DumpMember> members) : members_(members) {
    std::size_t capacity = 16;
    while (capacity < 2 * members.size()) capacity *= 2;
    slots_.assign(capacity, 0);
    for (std::size_t i = 0; i < members.size(); ++i) {
      std::size_t slot = home(members[i].key());
      while (slots_[slot] != 0) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
  }

  // The position of `key`, plus one; 0 when the map has no such member.
  std::uint32_t find(std::string_view key) const {
    for (std::size_t slot = home(key);; slot = (slot + 1) & (slots_.size() - 1)) {
      const std::uint32_t at = slots_[slot];
      if (at == 0 || members_[at - 1].key() == key) return at;
    }
  }

 private:
  std::size_t home(std::string_view key) const {
    return std::hash<std::string_view>{}(key) & (slots_.size() - 1);
  }

  std::span<const DumpMember> members_;
  std::vector<std::uint32_t> slots_;
};

// One pair of maps or of lists being walked, with where the walk is in them.
struct Frame {
  const DumpValue* before = nullptr;
  const DumpValue* after = nullptr;
  std::size_t path_size = 0;  // the length of the pair's own path
  std::size_t depth = 0;      // the segments of that path
  // The patterns whose first `depth` segments match the path.
  std::vector<std::uint32_t> live_patterns;
  std::size_t next = 0;  // lists and maps with the same keys in the same order
  // Maps whose keys differ or are ordered otherwise: for each member of `after` the position of
  // its key in `before`, plus one (0: added); for each member of `before` whether it is in
  // `after` (1) and has been walked (2), or not (0: removed).
  bool matched_by_key = false;
  std::vector<std::uint32_t> partner;
  std::vector<std::uint8_t> before_state;
  std::size_t next_before = 0;
};

// The next pair of values to compare: either side may be missing.
struct Step {
  const DumpValue* before = nullptr;
  const DumpValue* after = nullptr;
  std::string_view key;   // a member's key
  std::size_t index = 0;  // an element's position, when `is_element`
  bool is_element = false;
};

class Walk {
 public:
  Walk(const DiffIgnore& ignore, const std::function<void(const DumpDifference&)>& report)
      : ignore_(ignore), report_(report) {}

  DiffCounts run(const DumpValue& before, const DumpValue& after) {
    std::vector<std::uint32_t> all(ignore_.patterns().size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint32_t>(i);
    compare(before, after, 0, std::move(all));
    while (!frames_.empty()) {
      Step step;
      if (!next_step(frames_.back(), step)) {
        frames_.pop_back();
        continue;
      }
      Frame& frame = frames_.back();
      path_.resize(frame.path_size);
      path_ += '/';
      const std::size_t segment_start = path_.size();
      if (step.is_element) {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, step.index);
        path_.append(digits, written.ptr);
      } else {
        append_segment(step.key, path_);
      }
      std::vector<std::uint32_t> live;
      if (!frame.live_patterns.empty()) {
        const std::string_view segment =
            step.is_element ? std::string_view(path_).substr(segment_start) : step.key;
        if (left_out(frame, segment, live)) continue;
      }
      const std::size_t depth = frame.depth + 1;  // `frame` may move below
      if (step.before == nullptr) {
        emit(DiffOp::added, nullptr, step.after);
      } else if (step.after == nullptr) {
        emit(DiffOp::removed, step.before, nullptr);
      } else {
        compare(*step.before, *step.after, depth, std::move(live));
      }
    }
    return counts_;
  }

 private:
  // Whether a pattern ends at this child (it is left out); else the patterns that go on below.
  bool left_out(const Frame& frame, std::string_view segment, std::vector<std::uint32_t>& live) {
    for (const std::uint32_t p : frame.live_patterns) {
      const auto& pattern = ignore_.patterns()[p];
      const DiffIgnore::Segment& wanted = pattern[frame.depth];
      if (!wanted.any && wanted.text != segment) continue;
      if (pattern.size() == frame.depth + 1) return true;
      live.push_back(p);
    }
    return false;
  }

  void compare(const DumpValue& before, const DumpValue& after, std::size_t depth,
               std::vector<std::uint32_t> live) {
    if (before.kind() != after.kind()) {
      emit(DiffOp::changed, &before, &after);
      return;
    }
    if (!before.is_map() && !before.is_list()) {
      if (!same_scalar(before, after)) emit(DiffOp::changed, &before, &after);
      return;
    }
    if (before.size() == 0 && after.size() == 0) return;
    Frame frame;
    frame.before = &before;
    frame.after = &after;
    frame.path_size = path_.size();
    frame.depth = depth;
    frame.live_patterns = std::move(live);
    if (before.is_map()) match_keys(frame);
    frames_.push_back(std::move(frame));
  }

  static void match_keys(Frame& frame) {
    const auto old_members = frame.before->members();
    const auto new_members = frame.after->members();
    if (old_members.size() == new_members.size()) {
      bool same_order = true;
      for (std::size_t i = 0; i < old_members.size() && same_order; ++i) {
        same_order = old_members[i].key() == new_members[i].key();
      }
      if (same_order) return;
    }
    frame.matched_by_key = true;
    const KeyIndex index(old_members);
    frame.partner.resize(new_members.size());
    frame.before_state.assign(old_members.size(), 0);
    for (std::size_t j = 0; j < new_members.size(); ++j) {
      const std::uint32_t at = index.find(new_members[j].key());
      frame.partner[j] = at;
      if (at != 0) frame.before_state[at - 1] = 1;
    }
  }

  static bool next_step(Frame& frame, Step& step) {
    if (frame.before->is_list()) {
      const auto old_elements = frame.before->elements();
      const auto new_elements = frame.after->elements();
      const std::size_t i = frame.next;
      if (i >= old_elements.size() && i >= new_elements.size()) return false;
      ++frame.next;
      step.is_element = true;
      step.index = i;
      if (i < old_elements.size()) step.before = &old_elements[i];
      if (i < new_elements.size()) step.after = &new_elements[i];
      return true;
    }
    const auto old_members = frame.before->members();
    const auto new_members = frame.after->members();
    if (!frame.matched_by_key) {
      if (frame.next == old_members.size()) return false;
      const std::size_t i = frame.next++;
      step.key = old_members[i].key();
      step.before = &old_members[i].value;
      step.after = &new_members[i].value;
      return true;
    }
    // A removed member comes where it stood: before the next member of `after` once every member
    // of `before` ahead of it has been walked or reported.
    while (frame.next_before < old_members.size() && frame.before_state[frame.next_before] != 1) {
      const std::size_t i = frame.next_before++;
      if (frame.before_state[i] == 0) {
        step.key = old_members[i].key();
        step.before = &old_members[i].value;
        return true;
      }
    }
    if (frame.next == new_members.size()) return false;
    const std::size_t j = frame.next++;
    step.key = new_members[j].key();
    step.after = &new_members[j].value;
    if (const std::uint32_t at = frame.partner[j]; at != 0) {
      frame.before_state[at - 1] = 2;
      step.before = &old_members[at - 1].value;
    }
    return true;
  }

  void emit(DiffOp op, const DumpValue* before, const DumpValue* after) {
    switch (op) {
      case DiffOp::changed:
        ++counts_.changed;
        break;
      case DiffOp::added:
        ++counts_.added;
        break;
      case DiffOp::removed:
        ++counts_.removed;
        break;
    }
    if (report_) report_(DumpDifference{op, path_, before, after});
  }

  const DiffIgnore& ignore_;
  const std::function<void(const DumpDifference&)>& report_;
  std::vector<Frame> frames_;
  std::string path_;
  DiffCounts counts_;
};

void append_shown_path(std::string_view path, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += ch;
    }
  }
}

std::string line_of(DiffOp op, std::string_view path, const DumpValue* before,
                    const DumpValue* after) {
  std::string line;
  switch (op) {
    case DiffOp::changed:
      line += "~ ";
      break;
    case DiffOp::added:
      line += "+ ";
      break;
    case DiffOp::removed:
      line += "- ";
      break;
  }
  append_shown_path(path, line);
  line += ": ";
  if (before != nullptr) line += write_compact_json_cut(*before, kDiffValueChars);
  if (before != nullptr && after != nullptr) line += " -> ";
  if (after != nullptr) line += write_compact_json_cut(*after, kDiffValueChars);
  return line;
}

}  // namespace

DiffIgnore::DiffIgnore(std::span<const std::string> patterns) {
  patterns_.reserve(patterns.size());
  for (const std::string& pattern : patterns) patterns_.push_back(read_pattern(pattern));
}

std::string_view diff_op_name(DiffOp op) {
  switch (op) {
    case DiffOp::changed:
      return "changed";
    case DiffOp::added:
      return "added";
    case DiffOp::removed:
      return "removed";
  }
  return "changed";
}

DiffCounts walk_dump_differences(const DumpValue& before, const DumpValue& after,
                                 const DiffIgnore& ignore,
                                 const std::function<void(const DumpDifference&)>& report) {
  return Walk(ignore, report).run(before, after);
}

DumpDiff diff_dumps(const DumpValue& before, const DumpValue& after, const DiffIgnore& ignore) {
  DumpDiff diff;
  diff.counts =
      walk_dump_differences(before, after, ignore, [&diff](const DumpDifference& difference) {
        diff.differences.push_back({difference.op, std::string(difference.path),
                                    difference.old_value, difference.new_value});
      });
  return diff;
}

DumpDiff diff_dumps(const DumpValue& before, const DumpValue& after,
                    std::span<const std::string> ignore) {
  return diff_dumps(before, after, DiffIgnore(ignore));
}

std::string diff_counts_text(const DiffCounts& counts) {
  return std::to_string(counts.changed) + " changed, " + std::to_string(counts.added) + " added, " +
         std::to_string(counts.removed) + " removed";
}

std::string diff_counts_text(const DumpDiff& diff) { return diff_counts_text(diff.counts); }

std::string difference_line(const DumpDifference& difference) {
  return line_of(difference.op, difference.path, difference.old_value, difference.new_value);
}

std::string difference_line(const DumpDiff::Entry& entry) {
  return line_of(entry.op, entry.path, entry.old_value, entry.new_value);
}

std::string pointer_segment(std::string_view key) {
  std::string out;
  append_segment(key, out);
  return out;
}

}  // namespace cpe
