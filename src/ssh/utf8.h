// Strict UTF-8 checking of the router's answers: the run decodes every answer as UTF-8 and
// must fail on one that is not, rather than show or save mangled text.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace cpe {

// Empty when `text` is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF);
// otherwise the offset of the first byte that does not belong to a valid sequence.
std::optional<std::size_t> first_invalid_utf8(std::string_view text);

}  // namespace cpe
