#include "core/dump_tree.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "core/utf8.h"

namespace cpe {

namespace {

std::uint32_t checked_size(std::size_t size) {
  if (size > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("a value of the dump is larger than 4 GiB");
  }
  return static_cast<std::uint32_t>(size);
}

}  // namespace

bool needs_json_escapes(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') return true;
  }
  return false;
}

DumpValue* DumpValue::find(std::string_view key) {
  for (DumpMember& member : members()) {
    if (member.key() == key) return &member.value;
  }
  return nullptr;
}

const DumpValue* DumpValue::find(std::string_view key) const {
  return const_cast<DumpValue*>(this)->find(key);
}

DumpValue DumpValue::boolean_value(bool value) {
  DumpValue out;
  out.kind_ = DumpKind::boolean;
  out.flags_ = value ? 1 : 0;
  return out;
}

DumpValue DumpValue::fraction_value(double value) {
  DumpValue out;
  out.kind_ = DumpKind::fraction;
  out.fraction_ = value;
  return out;
}

DumpValue DumpValue::integer_value(std::string_view digits) {
  DumpValue out;
  out.kind_ = DumpKind::integer;
  out.chars_ = digits.data();
  out.size_ = checked_size(digits.size());
  return out;
}

DumpValue DumpValue::empty_text() {
  DumpValue out;
  out.kind_ = DumpKind::text;
  out.chars_ = "";
  return out;
}

DumpTree::DumpTree() : source_(std::make_unique<std::string>()) {}

DumpValue DumpTree::make_text(std::string_view text) {
  if (first_invalid_utf8(text)) throw std::invalid_argument("a text for the dump is not UTF-8");
  DumpValue out = DumpValue::empty_text();
  if (text.empty()) return out;
  char* chars = arena_.allocate_array<char>(text.size());
  std::memcpy(chars, text.data(), text.size());
  out.chars_ = chars;
  out.size_ = checked_size(text.size());
  out.flags_ = needs_json_escapes(text) ? 1 : 0;
  return out;
}

DumpValue DumpTree::make_integer(std::string_view digits) {
  char* chars = arena_.allocate_array<char>(digits.size());
  std::memcpy(chars, digits.data(), digits.size());
  return DumpValue::integer_value({chars, digits.size()});
}

const char* DumpTree::copy_key(std::string_view key, std::uint8_t& flags) {
  if (first_invalid_utf8(key)) throw std::invalid_argument("a key for the dump is not UTF-8");
  flags = needs_json_escapes(key) ? 1 : 0;
  char* chars = arena_.allocate_array<char>(key.size());
  if (!key.empty()) std::memcpy(chars, key.data(), key.size());
  return chars;
}

DumpValue DumpTree::make_map(std::span<const std::pair<std::string_view, DumpValue>> members) {
  std::unordered_set<std::string_view> keys;
  for (const auto& [key, value] : members) {
    if (!keys.insert(key).second) throw std::invalid_argument("a map of the dump repeats a key");
  }
  DumpValue out;
  out.kind_ = DumpKind::map;
  out.size_ = checked_size(members.size());
  out.members_ = arena_.allocate_array<DumpMember>(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    DumpMember* member = new (&out.members_[i]) DumpMember();
    member->key_ = copy_key(members[i].first, member->key_flags_);
    member->key_size_ = checked_size(members[i].first.size());
    member->value = members[i].second;
  }
  return out;
}

DumpValue DumpTree::make_list(std::span<const DumpValue> elements) {
  DumpValue out;
  out.kind_ = DumpKind::list;
  out.size_ = checked_size(elements.size());
  out.elements_ = arena_.allocate_array<DumpValue>(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) new (&out.elements_[i]) DumpValue(elements[i]);
  return out;
}

void DumpTree::set_member(DumpValue& map, std::string_view key, DumpValue value) {
  if (!map.is_map()) throw std::invalid_argument("a member can only be set in a map");
  if (DumpValue* existing = map.find(key)) {
    *existing = value;
    return;
  }
  // Member arrays are sized exactly, so a new member means a new array (the old one stays in the
  // arena until the tree goes).
  const std::uint32_t size = checked_size(std::size_t{map.size_} + 1);
  DumpMember* members = arena_.allocate_array<DumpMember>(size);
  for (std::uint32_t i = 0; i + 1 < size; ++i) new (&members[i]) DumpMember(map.members_[i]);
  DumpMember* added = new (&members[size - 1]) DumpMember();
  added->key_ = copy_key(key, added->key_flags_);
  added->key_size_ = checked_size(key.size());
  added->value = value;
  map.members_ = members;
  map.size_ = size;
}

}  // namespace cpe
