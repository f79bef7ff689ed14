// A JSON document as the dump export holds it between reading and writing: maps keep their
// members in the order read, whole numbers keep their digits (any size), texts are UTF-8. The
// tree owns the text it was read from (texts and numbers point into it) and an arena for
// everything else, so a dump of millions of values is built and dropped in a few allocations.
// Values are handles into the tree's storage: they live as long as the tree and are changed only
// through it or through the members and elements it hands out.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/arena.h"

namespace cpe {

enum class DumpKind : std::uint8_t { null, boolean, integer, fraction, text, map, list };

class DumpMember;

class DumpValue {
 public:
  DumpValue() = default;  // null

  DumpKind kind() const { return kind_; }
  bool is_map() const { return kind_ == DumpKind::map; }
  bool is_list() const { return kind_ == DumpKind::list; }
  bool is_text() const { return kind_ == DumpKind::text; }

  bool boolean() const { return flags_ != 0; }
  // A whole number's decimal digits, "-" first when it is negative.
  std::string_view integer_digits() const { return {chars_, size_}; }
  double fraction() const { return fraction_; }
  std::string_view text() const { return {chars_, size_}; }
  // The text holds a quotation mark, a backslash or a control character.
  bool text_needs_escapes() const { return flags_ != 0; }

  // Members of a map, elements of a list; empty for any other value.
  std::size_t size() const { return is_map() || is_list() ? size_ : 0; }
  std::span<DumpMember> members();
  std::span<const DumpMember> members() const;
  std::span<DumpValue> elements() {
    return is_list() ? std::span<DumpValue>(elements_, size_) : std::span<DumpValue>();
  }
  std::span<const DumpValue> elements() const {
    return is_list() ? std::span<const DumpValue>(elements_, size_) : std::span<const DumpValue>();
  }

  // The value of the member keyed `key` of a map, or null when there is none (or this is no map).
  DumpValue* find(std::string_view key);
  const DumpValue* find(std::string_view key) const;

  // Removes the members of a map whose key satisfies `remove`, keeping the others in order.
  template <typename Predicate>
  void remove_members_if(Predicate remove);

  static DumpValue boolean_value(bool value);
  static DumpValue fraction_value(double value);
  // `digits` must stay valid as long as the value (text of the tree or a literal).
  static DumpValue integer_value(std::string_view digits);
  static DumpValue empty_text();

 private:
  friend class DumpTree;
  friend class DumpTreeReader;

  union {
    const char* chars_ = nullptr;
    double fraction_;
    DumpValue* elements_;
    DumpMember* members_;
  };
  std::uint32_t size_ = 0;
  DumpKind kind_ = DumpKind::null;
  std::uint8_t flags_ = 0;  // true, or a text that needs escapes
};

class DumpMember {
 public:
  std::string_view key() const { return {key_, key_size_}; }
  bool key_needs_escapes() const { return key_flags_ != 0; }

  DumpValue value;

 private:
  friend class DumpTree;
  friend class DumpTreeReader;

  const char* key_ = nullptr;
  std::uint32_t key_size_ = 0;
  std::uint8_t key_flags_ = 0;
};

inline std::span<DumpMember> DumpValue::members() {
  return is_map() ? std::span<DumpMember>(members_, size_) : std::span<DumpMember>();
}

inline std::span<const DumpMember> DumpValue::members() const {
  return is_map() ? std::span<const DumpMember>(members_, size_) : std::span<const DumpMember>();
}

template <typename Predicate>
void DumpValue::remove_members_if(Predicate remove) {
  if (!is_map()) return;
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < size_; ++i) {
    if (remove(members_[i].key())) continue;
    if (kept != i) members_[kept] = members_[i];
    ++kept;
  }
  size_ = kept;
}

class DumpTree {
 public:
  DumpTree();
  DumpTree(DumpTree&&) noexcept = default;
  DumpTree& operator=(DumpTree&&) noexcept = default;

  DumpValue& root() { return root_; }
  const DumpValue& root() const { return root_; }

  // A text value holding a copy of `text`. Throws std::invalid_argument when it is not UTF-8.
  DumpValue make_text(std::string_view text);
  // A whole number given by its decimal digits ("-" first when negative), copied.
  DumpValue make_integer(std::string_view digits);
  // A map or a list holding copies of `members` / `elements`, in order. Keys must be UTF-8 and
  // distinct (std::invalid_argument otherwise).
  DumpValue make_map(std::span<const std::pair<std::string_view, DumpValue>> members);
  DumpValue make_list(std::span<const DumpValue> elements);

  // Sets member `key` of the map `map`: its value replaced where the member is, a new member at
  // the end of the map where it is not.
  void set_member(DumpValue& map, std::string_view key, DumpValue value);

 private:
  friend class DumpTreeReader;

  const char* copy_key(std::string_view key, std::uint8_t& flags);

  // Keeps the storage of a large map or list as the reader built it, and points at it.
  DumpMember* adopt(std::vector<DumpMember> members) {
    return adopted_members_.emplace_back(std::move(members)).data();
  }
  DumpValue* adopt(std::vector<DumpValue> elements) {
    return adopted_elements_.emplace_back(std::move(elements)).data();
  }

  std::unique_ptr<std::string> source_;
  Arena arena_;
  std::vector<std::vector<DumpMember>> adopted_members_;
  std::vector<std::vector<DumpValue>> adopted_elements_;
  DumpValue root_;
};

// True when `text` holds a character that a JSON string must escape.
bool needs_json_escapes(std::string_view text);

}  // namespace cpe
