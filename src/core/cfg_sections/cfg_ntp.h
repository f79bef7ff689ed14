// NTP translators. NTP-server configuration is switched off in this version: the lists hold only
// `disabled_ntp`, which adds nothing to the section and tells the operator so. `set_ntp` builds
// the "cfg time edit" commands for when the server rows are switched back on.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/translator.h"

namespace cpe::cfg_ntp {

struct State {
  // Operator warnings, shown after the NTP section.
  std::vector<std::string> warnings;
  // The run's console for `set_ntp`'s diagnostic line. nullptr (the default) discards it; the run
  // points it at its console and keeps the stream alive while it is set.
  std::ostream* console = nullptr;
};

// This module's own words (they differ from the broadband module's), compared after
// `text::cleaned`. A "true" cell keeps the device's servers; a "false" cell clears them.
inline constexpr std::array<std::string_view, 6> true_strings = {"true", "1", "ja",
                                                                 "yes",  "",  "n/a"};
inline constexpr std::array<std::string_view, 9> false_strings = {
    "false", "0", "null", "nil", "none", "-1", "nei", "nyet", "no"};

// Whatever the value, adds "NTP is currently disabled in this version." to `state.warnings` and
// gives empty text.
std::string disabled_ntp(std::string_view text, State& state);

// The pieces of `text` between white space, commas and colons that contain a ".", in order.
std::vector<std::string> split_ntp_entries(std::string_view text);

// Prints the cell text on `state.console`. A word of `true_strings` gives empty text; one of
// `false_strings` clears the five server slots; otherwise the slots are cleared and every server
// name of `split_ntp_entries` is set, numbered from 1 (no limit of five). No server name gives
// empty text.
std::string set_ntp(std::string_view text, const State& state);

TranslatorList ntp_functions4();
TranslatorList ntp_functions3();

}  // namespace cpe::cfg_ntp
