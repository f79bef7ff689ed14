// A whole preview run from outside bytes: the sheet as CSV text, read into a page, configured
// onto the in-process router emulator by do_the_dance with no pacing.
#pragma once

#include <cstdint>
#include <string_view>

#include "fuzz/checks/finding.h"

namespace cpe::fuzz {

// How the run is set up, packed into one byte so that a fuzz input can choose it:
//   (byte & 7) % 6    template version (its / 3: V4, V3) and device (its % 3: AX 7501,
//                     EX 5601-T0, WX 5600);
//   byte & 0x08       the privileges check box ticked;
//   byte & 0x10       the emulator answers every command as accepted;
//   byte & 0x20       the emulator starts without WAN interfaces.
struct RunChoice {
  std::uint8_t byte = 0;
};

// Every choice byte that differs in what the run does (6 x 2 x 2 x 2).
inline constexpr int kDistinctRunChoices = 48;
RunChoice distinct_run_choice(int index);

// Runs the sheet `csv` with `choice` and checks what the run did:
// - do_the_dance returns (never throws) and the run completes, or ends with "No data found." for
//   an empty page;
// - no exec request is empty or holds "cfg " after its start (a section is cut at every one);
// - no exec request holds a character that has_unsafe_character refuses (the run's own reboot
//   request aside);
// - every exec request and every pane line is valid UTF-8 (the sheet is: the CSV reader refuses
//   text that is not);
// - the router password appears in no request, pane line or console text;
// - no exec request holds an option that came from a cell: the same run of the sheet with every
//   cell's "--" at its start or after white space, a control character or a comma made harmless
//   (where a word may begin once a translator has split and trimmed the cell), control characters
//   between its dashes included, sends every request this one sends.
// A sheet the CSV reader refuses is no finding.
Finding check_preview_run(RunChoice choice, std::string_view csv);

// The fuzz input: the choice byte, then the CSV text. An empty input is no finding.
Finding check_preview_run_input(std::string_view input);

}  // namespace cpe::fuzz
