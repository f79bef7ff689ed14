// Assembly of a section text from its translators, and the cutting of a section text into the
// commands that are sent one by one.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/provenance.h"
#include "core/translator.h"
#include "core/value.h"

namespace cpe {

// The marks below are bytes that never occur in UTF-8 (RFC 3629 forbids 0xFE and 0xFF), and every
// sheet reader takes strict UTF-8 only: no cell can spell a mark, so a mark in a command always
// stands where with_value_marks put it. Which bytes came from a value is thereby known beside what
// the value itself says, and the refusal rules (core/command_refusal.h) read the command as it is
// sent, marks taken out.

// Put right after every "cfg" in a sheet value, before its translator sees it: a value must not
// start a command of its own where the section text is cut (split_commands), wherever its
// translator puts the word. A command in which a marked "cfg" is followed by a blank, or ends it,
// is refused as unsafe (core/command_refusal.h); elsewhere ("cfgserver") the mark is taken out
// before the command is sent.
inline constexpr char kValueCommandMark = '\xFF';

// Put between the two dashes of every "--" in a sheet value: a value must not bring an option of
// its own into the command it is copied into, wherever its translator puts the dashes (a value
// split at commas and trimmed may begin a word with them). The command that carries a mark right
// behind a dash that begins a word is refused as "option inside a value"
// (core/command_refusal.h); a mark inside a word ("a--b") is taken out before the command is
// sent. A translator that only compares a value or takes its digits does not copy the mark.
inline constexpr char kValueOptionMark = '\xFE';

// What a mark byte that a value holds itself becomes (a reader that let bytes outside UTF-8
// through): SUB, a control character, so the command that carries it is refused as unsafe and the
// byte can never pass for a mark.
inline constexpr char kStrayMarkStandIn = '\x1A';

// `text` with both marks put in where the rules above ask for them, and any mark byte it held
// itself replaced by kStrayMarkStandIn; unchanged when none of this applies.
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

// The same pieces handed to `each` one at a time, so a long section text is never held twice.
void for_each_command(std::string_view section,
                      const std::function<void(const std::string& command)>& each);

}  // namespace cpe
