// The comparison forms that translators use on cell texts: lower-cased (blanks kept) and cleaned
// (every blank removed, then lower-cased). Only the space character counts as a blank.
#pragma once

#include <string>
#include <string_view>

namespace cpe::text {

// ASCII letters lower-cased; every other byte (UTF-8 included) unchanged.
std::string lower(std::string_view text);

// Every space character removed; tabs and other white space stay.
std::string without_blanks(std::string_view text);

// `without_blanks` of `lower`.
std::string cleaned(std::string_view text);

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace cpe::text
