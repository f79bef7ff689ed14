// What of one text a pane shows: a router flooding an answer must not bury the lines around it.
// The transcript keeps the answer as the run received it; the pane shows its beginning.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cpe {

// A text is shown up to its kPaneTextLines-th line or its kPaneTextBytes-th byte, whichever
// comes first.
inline constexpr std::size_t kPaneTextLines = 20;
inline constexpr std::size_t kPaneTextBytes = 4096;

// `text` as a pane shows it: whole when it is within the bounds above; otherwise its beginning
// (cut at a line break or between two UTF-8 characters), a line break and
// "[N more bytes; the transcript keeps the first 64 KiB]", N the bytes left out.
std::string cut_for_pane(std::string_view text);

}  // namespace cpe
