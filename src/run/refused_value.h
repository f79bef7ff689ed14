// The one cell behind a command the router model did not accept: its answer names an option, and
// the value behind that option in the command came, most often, from one sheet cell. Naming that
// cell first saves the technician reading every cell of a long command.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/provenance.h"

namespace cpe {

// What the cells of the value the model refused carry behind their names.
inline constexpr std::string_view kRefusedValueMark = " (refused value)";

// The option (without its dashes) the model's answer `answer` names as refused: "--Enable" in
// "Operation failed: wrong kind of value \"x\" for --Enable of cfg wlan edit: ...". nullopt for an
// answer that names none.
std::optional<std::string> option_named_in(std::string_view answer);

// Where a value's fragment lies in a command, bytes [begin, end).
struct FragmentPlace {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Which of `sources` (their fragments at `places`, one each, in `command` as apply_command got it,
// value marks and all) brought the value behind the option `answer` names; nullopt when the
// answer names none, the command has no value there, or no single source brought it.
std::optional<std::size_t> refused_value_source(std::string_view command,
                                                std::span<const ValueSource> sources,
                                                std::span<const FragmentPlace> places,
                                                std::string_view answer);

// `sources` as a finding names them: each described (core/provenance.h), the first one followed by
// kRefusedValueMark when `refused_value_first`.
std::vector<std::string> described_sources(const std::vector<ValueSource>& sources,
                                           bool refused_value_first);

}  // namespace cpe
