// Assembly of a section text from its translators, and the cutting of a section text into the
// commands that are sent one by one.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/provenance.h"
#include "core/translator.h"
#include "core/value.h"

namespace cpe {

// Put after the "cfg" of every "cfg " inside a sheet value, and after a "cfg" that ends a value,
// before its translator sees it: a value must not start a command of its own where the section
// text is cut (split_commands), not even together with the blank of the fragment that follows it.
// It is a control character, so the command that carries such a value is refused when it is sent
// (core/command_refusal.h), like a command with any other character the router's shell would act
// on.
inline constexpr char kValueCommandMark = '\x1f';

// Put between the two dashes of every "--" in a sheet value: a value must not bring an option of
// its own into the command it is copied into, wherever its translator puts the dashes (a value
// split at commas and trimmed may begin a word with them). The command that carries a mark right
// behind a dash that begins a word is refused as "option inside a value"
// (core/command_refusal.h); a mark inside a word ("a--b") is taken out before the command is
// sent. A translator that only compares a value or takes its digits does not copy the mark.
inline constexpr char kValueOptionMark = '\x1e';

// `text` with both marks put in where the rules above ask for them; unchanged when none applies.
std::string with_value_marks(std::string text);

// `text` without the marks: as the sheet has it.
std::string without_value_marks(std::string_view text);

// Appends, in list order, the fragment of translator i applied to value i; every value (either
// part of a pair) is given to its translator with the marks above put in. Values beyond the list
// are ignored. When the value list runs short or a translator throws IndexError, prints "Index
// error in set section!" on `console` and returns the text built before that position. Any other
// exception of a translator propagates. With a `trace`, records each fragment's value, place in
// the returned text and the warnings its translator added, and where assembly stopped.
std::string set_section(std::string section, const ValueList& customer_configs,
                        TranslatorList functions, RunState& state, std::ostream& console,
                        SectionTrace* trace = nullptr);

// Splits a section text at every "cfg ", wherever it stands: the first piece unchanged (possibly
// empty), every later piece with "cfg " put back in front. Blanks at the ends of pieces stay.
std::vector<std::string> split_commands(std::string_view section);

}  // namespace cpe
