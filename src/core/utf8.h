// Strict UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF), as every
// text the tool takes in (sheets, router answers, dumps) must be.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace cpe {

// Length of the well-formed sequence that starts at text[i] (1 for ASCII), or 0 when none does.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

// Empty when `text` is valid UTF-8; otherwise the offset of the first byte that does not belong
// to a valid sequence.
std::optional<std::size_t> first_invalid_utf8(std::string_view text);

// The number of characters of valid UTF-8 `text` (bytes that are not continuation bytes).
std::size_t utf8_length(std::string_view text);

// The first `count` characters of `text`, counting a UTF-8 lead byte and its continuation bytes
// as one character; a stray byte counts as one too.
std::string_view first_characters(std::string_view text, std::size_t count);

}  // namespace cpe
