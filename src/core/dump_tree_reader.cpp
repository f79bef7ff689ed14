#include "core/dump_tree_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cpe {

namespace {

const char* describe(JsonReadError::Reason reason) {
  switch (reason) {
    case JsonReadError::Reason::not_json:
      return "the text is not JSON";
    case JsonReadError::Reason::ends_early:
      return "the text ends before the JSON is complete";
    case JsonReadError::Reason::too_deep:
      return "the JSON is nested too deeply";
    case JsonReadError::Reason::number_too_large:
      return "the JSON holds a number too large to be read";
    case JsonReadError::Reason::too_large:
      return "the text is larger than 4 GiB";
    case JsonReadError::Reason::too_many_values:
      return "the JSON holds too many values";
    case JsonReadError::Reason::too_much_memory:
      return "the JSON would take too much memory to read";
  }
  return "the text cannot be read";
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Spreads every bit of `x` over the whole word (a bijection, so no two inputs meet).
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93ull;
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93ull;
  return x ^ (x >> 32);
}

// A hash of the whole key, eight bytes at a time, started from a seed drawn for each read: keys
// that share their length and their ends (a counter in the middle) spread like any others, and a
// dump cannot be made to collide without knowing the seed.
std::uint64_t key_fingerprint(const char* key, std::uint32_t size, std::uint64_t seed) {
  std::uint64_t h = mix(seed ^ (size * 0x9E3779B97F4A7C15ull));
  std::uint32_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, key + i, 8);
    h = mix(h ^ word) + 0x9E3779B97F4A7C15ull;
  }
  if (i < size) {
    std::uint64_t word = 0;
    std::memcpy(&word, key + i, size - i);
    h = mix(h ^ word ^ (std::uint64_t{size - i} << 56));
  }
  return mix(h);
}

// Whether a number that from_chars found out of range is too large (rather than too close to
// zero): the power of ten of its first significant digit, exponent included, is above zero.
bool overflows(const char* start, const char* end) {
  const char* p = start;
  if (*p == '-') ++p;
  long long magnitude = 0;
  bool significant = false;
  for (; p < end && is_digit(*p); ++p) {
    if (*p != '0') significant = true;
    if (significant) ++magnitude;
  }
  if (p < end && *p == '.') {
    for (++p; p < end && is_digit(*p); ++p) {
      if (significant) continue;
      if (*p != '0') {
        significant = true;
      } else {
        --magnitude;
      }
    }
  }
  if (!significant) return false;
  long long exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    for (; p < end && is_digit(*p); ++p) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

}  // namespace

JsonReadError::JsonReadError(Reason reason, std::size_t offset, std::size_t line,
                             std::size_t column)
    : std::runtime_error(describe(reason)),
      reason_(reason),
      offset_(offset),
      line_(line),
      column_(column) {}

// The reader keeps its own stack of open maps and lists, so nesting costs heap, never the call
// stack. Members and elements wait on one pending stack until their map or list closes, then
// move to the arena in one piece.
class DumpTreeReader {
 public:
  DumpTreeReader(DumpTree& tree, std::size_t max_depth, const DumpReadLimits& limits)
      : tree_(tree),
        begin_(tree.source_->data()),
        p_(begin_),
        end_(begin_ + tree.source_->size()),
        max_depth_(max_depth),
        limits_(limits),
        seed_(std::random_device{}() * 0x100000001ull ^ std::random_device{}()),
        counted_(tree.source_->size()) {
    reserve(members_, 1024);
    reserve(elements_, 1024);
    reserve(frames_, 16);
  }

  // Reads `text` into a new tree.
  static DumpTree read(std::string text, std::size_t max_depth, const DumpReadLimits& limits) {
    DumpTree tree;
    *tree.source_ = std::move(text);
    DumpTreeReader(tree, max_depth, limits).read_value();
    return tree;
  }

 private:
  void read_value();

  using Reason = JsonReadError::Reason;

  // An open map or list. Its members or elements wait on the shared pending stacks (members_
  // or elements_) while they are few; once they are many they move to vectors
  // of the frame's own, which the tree then adopts whole: a large map or list is never held twice.
  struct Frame {
    std::size_t first_item;   // in members_ (a map) or elements_ (a list)
    std::uint64_t seen_keys;  // one bit per key fingerprint's top six bits
    bool map;
    bool repeat_suspected;
    bool own = false;
    std::vector<DumpMember> own_members = {};
    std::vector<DumpValue> own_elements = {};
  };

  static constexpr std::size_t kOwnStorageItems = 4096;

  struct Text {
    const char* chars;
    std::uint32_t size;
    std::uint8_t needs_escapes;
  };

  [[noreturn]] void fail(const char* at) const {
    if (at >= end_) throw_at(Reason::ends_early, end_);
    throw_at(Reason::not_json, at);
  }

  // Line and column are counted only here, on the way out.
  [[noreturn]] void throw_at(Reason reason, const char* at) const {
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(begin_, at, '\n'));
    const char* line_start = at;
    while (line_start > begin_ && line_start[-1] != '\n') --line_start;
    throw JsonReadError(reason, static_cast<std::size_t>(at - begin_), line,
                        static_cast<std::size_t>(at - line_start) + 1);
  }

  // The text ends with the string's terminating NUL, which is no blank, so the scans below stop
  // at the end without a bounds check.
  void skip_blanks() {
    for (;;) {
      const char c = *p_;
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      ++p_;
    }
  }

  // The first byte from `r` on that a text cannot simply keep: a quotation mark, a backslash, a
  // control character (the terminating NUL among them) or a byte of a multi-byte character.
  const char* skip_plain(const char* r) const {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    while (end_ - r >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
      // Signed comparison: bytes from 0x80 up count as below 0x20 too.
      const __m128i special =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                       _mm_cmplt_epi8(bytes, space));
      const int mask = _mm_movemask_epi8(special);
      if (mask != 0) return r + __builtin_ctz(static_cast<unsigned>(mask));
      r += 16;
    }
#endif
    for (;;) {
      const unsigned char c = static_cast<unsigned char>(*r);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return r;
      ++r;
    }
  }

  void expect_word(const char* word) {
    for (; *word; ++word, ++p_) {
      if (*p_ != *word) fail(p_);
    }
  }

  std::uint32_t read_hex4(const char* r) const {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex_value(r[i]);
      if (digit < 0) fail(r + i);
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  }

  static char* put_utf8(std::uint32_t cp, char* w) {
    if (cp < 0x80) {
      *w++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *w++ = static_cast<char>(0xC0 | (cp >> 6));
      *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *w++ = static_cast<char>(0xE0 | (cp >> 12));
      *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *w++ = static_cast<char>(0xF0 | (cp >> 18));
      *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return w;
  }

  // One escape at `r` (a backslash), its character appended to decoded_; returns the byte after
  // the escape.
  const char* read_escape(const char* r, std::uint8_t& needs_escapes) {
    char decoded = 0;
    switch (r[1]) {
      case '"':
      case '\\':
        decoded = r[1];
        break;
      case '/':
        decoded_ += '/';
        return r + 2;
      case 'b':
        decoded = '\b';
        break;
      case 'f':
        decoded = '\f';
        break;
      case 'n':
        decoded = '\n';
        break;
      case 'r':
        decoded = '\r';
        break;
      case 't':
        decoded = '\t';
        break;
      case 'u': {
        std::uint32_t cp = read_hex4(r + 2);
        r += 6;
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail(r - 6);  // a low surrogate without a high one
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (r[0] != '\\') fail(r);
          if (r[1] != 'u') fail(r + 1);
          const std::uint32_t low = read_hex4(r + 2);
          if (low < 0xDC00 || low > 0xDFFF) fail(r);
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          r += 6;
        }
        if (cp < 0x20 || cp == '"' || cp == '\\') needs_escapes = 1;
        char buffer[4];
        decoded_.append(buffer, put_utf8(cp, buffer));
        return r;
      }
      default:
        fail(r + 1);
    }
    decoded_ += decoded;
    needs_escapes = 1;
    return r + 2;
  }

  // The length of the well-formed UTF-8 sequence at `r`; the read fails where there is none.
  std::size_t utf8_length_at(const char* r) const {
    const std::size_t length =
        utf8_sequence_length(std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)),
                             static_cast<std::size_t>(r - begin_));
    if (length == 0) fail(r);
    return length;
  }

  // A string whose opening quotation mark is at p_. A text without escapes stays where it is in
  // the source; one with escapes is decoded into the arena, so the source stays as the router
  // sent it (error positions are counted in it).
  Text read_text() {
    const char* const start = p_ + 1;
    const char* r = skip_plain(start);
    // A multi-byte character is checked where it stands: only an escape makes a copy.
    while (static_cast<unsigned char>(*r) >= 0x80) r = skip_plain(r + utf8_length_at(r));
    if (*r == '"') {
      p_ = r + 1;
      return {start, static_cast<std::uint32_t>(r - start), 0};
    }
    decoded_.assign(start, r);
    std::uint8_t needs_escapes = 0;
    for (;;) {
      const unsigned char c = static_cast<unsigned char>(*r);
      if (c == '"') break;
      if (c == '\\') {
        r = read_escape(r, needs_escapes);
      } else if (c >= 0x80) {
        const std::size_t length = utf8_length_at(r);
        decoded_.append(r, length);
        r += length;
      } else {
        fail(r);  // a control character, or the end of the text
      }
      const char* const run = r;
      r = skip_plain(r);
      decoded_.append(run, r);
    }
    p_ = r + 1;
    if (decoded_.capacity() > decoded_bytes_) {
      charge(decoded_.capacity() - decoded_bytes_);
      decoded_bytes_ = decoded_.capacity();
    }
    if (decoded_.empty()) return {"", 0, 0};
    char* chars = arena_array<char>(decoded_.size());
    std::memcpy(chars, decoded_.data(), decoded_.size());
    return {chars, static_cast<std::uint32_t>(decoded_.size()), needs_escapes};
  }

  DumpValue read_number() {
    const char* const start = p_;
    const char* r = p_;
    if (*r == '-') ++r;
    if (*r == '0') {
      ++r;
    } else if (is_digit(*r)) {
      while (is_digit(*++r)) {
      }
    } else {
      fail(r);
    }
    bool whole = true;
    if (*r == '.') {
      if (!is_digit(*++r)) fail(r);
      while (is_digit(*++r)) {
      }
      whole = false;
    }
    if (*r == 'e' || *r == 'E') {
      ++r;
      if (*r == '+' || *r == '-') ++r;
      if (!is_digit(*r)) fail(r);
      while (is_digit(*++r)) {
      }
      whole = false;
    }
    p_ = r;
    const std::string_view digits(start, static_cast<std::size_t>(r - start));
    if (whole) return DumpValue::integer_value(digits == "-0" ? std::string_view("0") : digits);
    double value = 0;
    const auto [end, error] = std::from_chars(start, r, value);
    if (error == std::errc::result_out_of_range) {
      if (overflows(start, r)) {
        throw_at(Reason::number_too_large, start);
      }
      value = *start == '-' ? -0.0 : 0.0;
    } else if (error != std::errc() || end != r) {
      fail(start);
    }
    return DumpValue::fraction_value(value);
  }

  // The memory the read takes is counted before it is taken: `bytes` more would pass the limit.
  std::size_t room() const {
    return limits_.max_tree_bytes - std::min(counted_, limits_.max_tree_bytes);
  }
  void charge(std::size_t bytes) {
    if (bytes > room()) throw_at(Reason::too_much_memory, p_);
    counted_ += bytes;
  }

  // Gives a stack that is used again and again (the pending members and elements, the frames,
  // the slot table) room for `capacity` items, counted whole: while it moves to larger storage
  // the old and the new are both held.
  template <typename T>
  void reserve(std::vector<T>& items, std::size_t capacity) {
    if (capacity <= items.capacity()) return;
    const std::size_t old_bytes = items.capacity() * sizeof(T);
    charge(capacity * sizeof(T));
    items.reserve(capacity);
    counted_ -= old_bytes;
  }

  template <typename T>
  void make_room(std::vector<T>& items) {
    if (items.size() == items.capacity()) {
      reserve(items, std::max<std::size_t>(16, 2 * items.size()));
    }
  }

  // One more item in the storage of a large map or list, which the tree keeps: counted as it is
  // filled (storage not yet written takes no memory), and when it moves to larger storage the
  // copy of what it holds is counted for the time both are held.
  template <typename T>
  T& add_own(std::vector<T>& items) {
    if (items.size() == items.capacity()) {
      if (items.size() * sizeof(T) > room()) throw_at(Reason::too_much_memory, p_);
      items.reserve(2 * items.size());
    }
    charge(sizeof(T));
    return items.emplace_back();
  }

  // Arena storage, counted as the blocks the arena takes from the system: the piece itself is
  // refused before it is taken, a new block (at most 8 MiB) is counted once it is.
  template <typename T>
  T* arena_array(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes > room()) throw_at(Reason::too_much_memory, p_);
    const std::size_t before = tree_.arena_.reserved_bytes();
    T* out = tree_.arena_.allocate_array<T>(count);
    charge(tree_.arena_.reserved_bytes() - before);
    return out;
  }

  // Every value counts against the limit; every so many the caller is asked whether to go on.
  void count_value() {
    if (++values_ % kValuesBetweenPolls == 0 && limits_.poll) limits_.poll();
    if (values_ > limits_.max_values) throw_at(Reason::too_many_values, p_);
  }

  void open(bool map) {
    if (frames_.size() >= max_depth_) {
      throw_at(Reason::too_deep, p_);
    }
    count_value();
    make_room(frames_);
    frames_.push_back({map ? members_.size() : elements_.size(), 0, map, false});
    ++p_;
  }

  // Moves the frame's pending items to storage of its own once they are many.
  void grow_own_storage(Frame& frame) {
    if (frame.own) return;
    if (frame.map) {
      if (members_.size() - frame.first_item < kOwnStorageItems) return;
      frame.own_members.reserve(2 * kOwnStorageItems);
      frame.own_members.assign(members_.begin() + static_cast<std::ptrdiff_t>(frame.first_item),
                               members_.end());
      charge(frame.own_members.size() * sizeof(DumpMember));
      members_.resize(frame.first_item);
    } else {
      if (elements_.size() - frame.first_item < kOwnStorageItems) return;
      frame.own_elements.reserve(2 * kOwnStorageItems);
      frame.own_elements.assign(elements_.begin() + static_cast<std::ptrdiff_t>(frame.first_item),
                                elements_.end());
      charge(frame.own_elements.size() * sizeof(DumpValue));
      elements_.resize(frame.first_item);
    }
    frame.own = true;
  }

  DumpMember& last_member() {
    Frame& frame = frames_.back();
    return frame.own ? frame.own_members.back() : members_.back();
  }

  void add_element(const DumpValue& value) {
    Frame& frame = frames_.back();
    grow_own_storage(frame);
    if (frame.own) {
      add_own(frame.own_elements) = value;
    } else {
      make_room(elements_);
      elements_.push_back(value);
    }
  }

  // A key at p_ and the ":" after it.
  void read_key() {
    if (*p_ != '"') fail(p_);
    const Text key = read_text();
    Frame& frame = frames_.back();
    grow_own_storage(frame);
    if (!frame.own) make_room(members_);
    DumpMember& member = frame.own ? add_own(frame.own_members) : members_.emplace_back();
    member.key_ = key.chars;
    member.key_size_ = key.size;
    member.key_flags_ = key.needs_escapes;
    const std::uint64_t fingerprint = key_fingerprint(key.chars, key.size, seed_);
    const std::uint64_t bit = std::uint64_t{1} << (fingerprint >> 58);
    if (frame.seen_keys & bit) frame.repeat_suspected = true;
    frame.seen_keys |= bit;
    skip_blanks();
    if (*p_ != ':') fail(p_);
    ++p_;
  }

  // Python's rule for a key read twice: the first place, the last value. Compacts the frame's
  // pending members in place and returns how many remain.
  std::size_t merge_repeated_keys(DumpMember* members, std::size_t count) {
    std::size_t kept = 0;
    if (count <= 32) {
      for (std::size_t i = 0; i < count; ++i) {
        std::size_t j = 0;
        while (j < kept && members[j].key() != members[i].key()) ++j;
        if (j < kept) {
          members[j].value = members[i].value;
          continue;
        }
        members[kept] = members[i];
        ++kept;
      }
      return kept;
    }
    // Open addressing, two slots for every three keys; a key's hash is worked out again here
    // rather than kept for every key while the map is read.
    const std::size_t slots = count + count / 2 + 64;
    constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
    reserve(slot_table_, slots);
    slot_table_.assign(slots, kEmpty);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t hash = key_fingerprint(members[i].key_, members[i].key_size_, seed_);
      auto slot = static_cast<std::size_t>(hash % slots);
      while (slot_table_[slot] != kEmpty && members[slot_table_[slot]].key() != members[i].key()) {
        if (++slot == slots) slot = 0;
      }
      if (slot_table_[slot] != kEmpty) {
        members[slot_table_[slot]].value = members[i].value;
        continue;
      }
      slot_table_[slot] = static_cast<std::uint32_t>(kept);
      members[kept] = members[i];
      ++kept;
    }
    return kept;
  }

  DumpValue close() {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    DumpValue out;
    if (frame.map) {
      DumpMember* members =
          frame.own ? frame.own_members.data() : members_.data() + frame.first_item;
      std::size_t count = frame.own ? frame.own_members.size() : members_.size() - frame.first_item;
      if (frame.repeat_suspected) count = merge_repeated_keys(members, count);
      out.kind_ = DumpKind::map;
      if (frame.own) {
        frame.own_members.resize(count);
        out.members_ = tree_.adopt(std::move(frame.own_members));
      } else if (count > 0) {
        out.members_ = arena_array<DumpMember>(count);
        std::memcpy(static_cast<void*>(out.members_), members, count * sizeof(DumpMember));
      }
      out.size_ = static_cast<std::uint32_t>(count);
      if (!frame.own) members_.resize(frame.first_item);
    } else {
      out.kind_ = DumpKind::list;
      if (frame.own) {
        out.size_ = static_cast<std::uint32_t>(frame.own_elements.size());
        out.elements_ = tree_.adopt(std::move(frame.own_elements));
      } else {
        const std::size_t count = elements_.size() - frame.first_item;
        if (count > 0) {
          out.elements_ = arena_array<DumpValue>(count);
          std::memcpy(static_cast<void*>(out.elements_), elements_.data() + frame.first_item,
                      count * sizeof(DumpValue));
        }
        out.size_ = static_cast<std::uint32_t>(count);
        elements_.resize(frame.first_item);
      }
    }
    return out;
  }

  DumpTree& tree_;
  const char* const begin_;
  const char* p_;
  const char* const end_;
  const std::size_t max_depth_;
  const DumpReadLimits& limits_;
  const std::uint64_t seed_;
  std::size_t values_ = 0;
  std::vector<Frame> frames_;
  std::vector<DumpMember> members_;
  std::vector<DumpValue> elements_;
  std::vector<std::uint32_t> slot_table_;
  std::string decoded_;
  // Bytes the read holds (the text, the arena's blocks, the stacks' storage, what the storage of
  // large maps and lists holds), of which decoded_bytes_ for decoded_.
  std::size_t counted_;
  std::size_t decoded_bytes_ = 0;
};

void DumpTreeReader::read_value() {
  DumpValue value;
  for (;;) {
    skip_blanks();
    switch (*p_) {
      case '{':
        open(true);
        skip_blanks();
        if (*p_ == '}') {
          ++p_;
          value = close();
          break;
        }
        read_key();
        continue;
      case '[':
        open(false);
        skip_blanks();
        if (*p_ == ']') {
          ++p_;
          value = close();
          break;
        }
        continue;
      case '"': {
        const Text text = read_text();
        value = DumpValue::empty_text();
        value.chars_ = text.chars;
        value.size_ = text.size;
        value.flags_ = text.needs_escapes;
        break;
      }
      case 't':
        expect_word("true");
        value = DumpValue::boolean_value(true);
        break;
      case 'f':
        expect_word("false");
        value = DumpValue::boolean_value(false);
        break;
      case 'n':
        expect_word("null");
        value = DumpValue();
        break;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        value = read_number();
        break;
      default:
        fail(p_);
    }
    // A value is complete: it goes to the map or list it stands in, and may complete that one.
    if (!value.is_map() && !value.is_list()) count_value();  // maps and lists count as opened
    for (;;) {
      if (frames_.empty()) {
        skip_blanks();
        if (p_ != end_) fail(p_);
        tree_.root_ = value;
        return;
      }
      const bool map = frames_.back().map;
      if (map) {
        last_member().value = value;
      } else {
        add_element(value);
      }
      skip_blanks();
      if (*p_ == ',') {
        ++p_;
        if (map) {
          skip_blanks();
          read_key();
        }
        break;
      }
      if (*p_ == (map ? '}' : ']')) {
        ++p_;
        value = close();
        continue;
      }
      fail(p_);
    }
  }
}

DumpTree read_dump_tree(std::string text, std::size_t max_depth, const DumpReadLimits& limits) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw JsonReadError(JsonReadError::Reason::too_large, 0, 1, 1);
  }
  return DumpTreeReader::read(std::move(text), max_depth, limits);
}

}  // namespace cpe
